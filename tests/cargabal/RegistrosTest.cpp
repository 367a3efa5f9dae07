// Load records, their owning list, the line list and the model names.
#include "cargabal/ArquivoCarga.hpp"
#include "cargabal/LeituraLinhas.hpp"
#include "cargabal/ListaLinhas.hpp"
#include "cargabal/NomesArquivos.hpp"
#include "cargabal/ZADeCargaBal.hpp"

#include <gtest/gtest.h>

namespace cargabal {
namespace {

using M = TZADeCargaBalModelo;

TEST(Registros, NovoItemTemOsPadroes) {
    // New appends a default item and returns it; not every default is zero: lot, print flags and
    // keyboard page and code start at the values checked below.
    TZADeCargaBalItens itens;
    const TZADeCargaBalItem& p = itens.New();
    EXPECT_EQ(itens.Count(), 1);
    EXPECT_EQ(p.Lote, u"0");
    EXPECT_EQ(p.ImpValidade, 1);
    EXPECT_EQ(p.ImpEmbalagem, 1);
    EXPECT_EQ(p.Teclado().Pagina_Teclado, 1);
    EXPECT_EQ(p.Teclado().Codigo_Teclado, 1);
    EXPECT_EQ(p.Teclado().Tecla, 0);
    EXPECT_EQ(p.Tipo, TZADeCargaBalTipoVenda::tpvPeso);
    EXPECT_EQ(p.TipoValidade, TZADeCargaBalTipoValidade::tpvDias);
    EXPECT_EQ(p.ValorVenda, Currency{});
    EXPECT_EQ(p.Codigo, 0);
    EXPECT_TRUE(p.Descricao.empty());
    EXPECT_TRUE(p.EAN13Fornecedor.empty());
    EXPECT_EQ(p.Tara().Valor, Currency{});
    EXPECT_EQ(p.Nutricional().MedCaseira, TZADeCargaBalNutriMedCaseira::tpColherSopa);
    EXPECT_EQ(p.InformacaoExtra().Codigo, 0);
}

TEST(Registros, SubRegistrosSaoDoItem) {
    TZADeCargaBalItens itens;
    // Each item owns its own sub-records, so setting a's sector leaves b's empty.
    TZADeCargaBalItem& a = itens.New();
    TZADeCargaBalItem& b = itens.New();
    a.Setor().Descricao = u"FRIOS";
    EXPECT_TRUE(b.Setor().Descricao.empty());
    auto tara = std::make_unique<TZADeCargaBalTaras>();
    tara->Codigo = 9;
    // SetTara takes ownership; a null pointer throws invalid_argument and the tara already there
    // stays.
    a.SetTara(std::move(tara));
    EXPECT_EQ(a.Tara().Codigo, 9);
    EXPECT_THROW(a.SetTara(nullptr), std::invalid_argument);
    EXPECT_EQ(a.Tara().Codigo, 9);
}

TEST(Registros, LimparPreservaDescricaoERdc429) {
    TZADeCargaBalNutricional n;
    n.Codigo = 5;
    n.Qtd = 100;
    n.Descricao = u"PAO";
    n.Sodio = Currency{50};
    n.MedCaseira = TZADeCargaBalNutriMedCaseira::tpLata;
    n.UndPorcao = TZADeCargaBalNutriUndPorcao::tpUnidades;
    n.Lactose429 = 1.5;
    n.QtdePorcEmb429 = 3;
    n.Carboidrato429 = Currency{70};
    // Limpar resets the codes, quantities, amounts and both enumerations, but keeps Descricao and
    // the 429 fields.
    n.Limpar();
    EXPECT_EQ(n.Codigo, 0);
    EXPECT_EQ(n.Qtd, 0);
    EXPECT_EQ(n.Sodio, Currency{});
    EXPECT_EQ(n.MedCaseira, TZADeCargaBalNutriMedCaseira::tpColherSopa);
    EXPECT_EQ(n.UndPorcao, TZADeCargaBalNutriUndPorcao::tpGramas);
    EXPECT_EQ(n.Descricao, u"PAO");
    EXPECT_EQ(n.Lactose429, 1.5);
    EXPECT_EQ(n.QtdePorcEmb429, 3);
    EXPECT_EQ(n.Carboidrato429, Currency{70});
}

TEST(Registros, CodigoInformacaoExtra) {
    struct Caso {
        M modelo;
        std::u16string receita;
        std::int32_t codigoAntes;
        std::int32_t esperado;
    };
    // The result depends on model, receipt text and the code already set: MGV6 with text and code
    // 0 takes the item code 123, MGV5 and Urano keep the code they had, and Filizola and Triunfo
    // end at 0.
    const Caso casos[] = {
        {M::modFilizola, u"ab", 15, 0},      {M::modToledoMGV6, u"abc", 0, 123},
        {M::modToledoMGV5, u"abc", 77, 77},  {M::modTriunfoRdc429, u"", 9, 0},
        {M::modUrano, u"", 15, 15},          {M::modUranoURF32, u"abcdef", 0, 0},
        {M::modToledoMGV5Ver1, u"ab", 4, 4},
    };
    for (const Caso& c : casos) {
        TZADeCargaBalItem p;
        p.Codigo = 123;
        p.InformacaoExtra().Receita = c.receita;
        p.InformacaoExtra().Codigo = c.codigoAntes;
        EXPECT_EQ(p.CodigoInformacaoExtra(c.modelo), c.esperado);
        // CodigoInformacaoExtra also writes its result back into InformacaoExtra().Codigo, so the
        // call changes the item.
        EXPECT_EQ(p.InformacaoExtra().Codigo, c.esperado) << "the settled code stays";
    }
}

TEST(Registros, ListaForaDosLimitesESubstituicao) {
    TZADeCargaBalItens itens;
    itens.New().Codigo = 1;
    itens.New().Codigo = 2;
    // Items and SetItems reject indexes below 0 and at or past Count; SetItems replaces in place,
    // leaving the other items and their order.
    EXPECT_THROW(itens.Items(2), std::out_of_range);
    EXPECT_THROW(itens.Items(-1), std::out_of_range);
    EXPECT_THROW(itens.SetItems(2, std::make_unique<TZADeCargaBalItem>()), std::out_of_range);
    auto novo = std::make_unique<TZADeCargaBalItem>();
    novo->Codigo = 9;
    itens.SetItems(0, std::move(novo));
    EXPECT_EQ(itens.Items(0).Codigo, 9);
    EXPECT_EQ(itens.Items(1).Codigo, 2);
    itens.Clear();
    EXPECT_EQ(itens.Count(), 0);
}

TEST(Registros, ModeloStrSegueOModelo) {
    TZADeCargaBal c;
    // A default instance is Filizola; ModeloStr gives a display name that follows Modelo at call
    // time, and NomeEnumerador the enumerator's identifier.
    EXPECT_EQ(c.Modelo, M::modFilizola);
    EXPECT_EQ(c.ModeloStr(), u"Filizola");
    c.Modelo = M::modUranoS;
    EXPECT_EQ(c.ModeloStr(), u"Urano (S)");
    c.Modelo = M::modToledoMGV5Ver1;
    EXPECT_EQ(c.ModeloStr(), u"Toledo MGV5 Ver1");
    c.Modelo = M::modTriunfoRdc429;
    EXPECT_EQ(c.ModeloStr(), u"Triunfo MGV5 Ver2 RDC429");
    EXPECT_EQ(NomeEnumerador(M::modUranoURF32), "modUranoURF32");
}

TEST(NomesArquivos, PorModeloELista) {
    using T = TipoLista;
    // A list that a model has no file for gives an empty name, such as Setor on Toledo or Teclado
    // on MGV5Ver1.
    EXPECT_EQ(NomeArquivo(M::modFilizola, T::Itens), "CADTXT.TXT");
    EXPECT_EQ(NomeArquivo(M::modFilizola, T::Receita), "REC_ASS.TXT");
    EXPECT_EQ(NomeArquivo(M::modToledo, T::Itens), "TXITENS.TXT");
    EXPECT_EQ(NomeArquivo(M::modToledo, T::Tara), "TARA.TXT");
    EXPECT_EQ(NomeArquivo(M::modToledo, T::Setor), "");
    EXPECT_EQ(NomeArquivo(M::modUranoS, T::Itens), "PRODUTOS.TXT");
    EXPECT_EQ(NomeArquivo(M::modUranoURF32, T::ProdutoNutricional),
              "PRODUTOSINFORMACOESNUTRICIONAIS.TXT");
    EXPECT_EQ(NomeArquivo(M::modRamuza, T::Itens), "RAMUZA_ORIGINAL.TXT");
    EXPECT_EQ(NomeArquivo(M::modTriunfoRdc429, T::Teclado), "TXTECLAS.TXT");
    EXPECT_EQ(NomeArquivo(M::modToledoMGV7, T::CampoExtra2), "CAMPEXT2.TXT");
    EXPECT_EQ(NomeArquivo(M::modToledoMGV5Ver1, T::Itens), "ITENSMGV.TXT");
    EXPECT_EQ(NomeArquivo(M::modToledoMGV5Ver1, T::Conservacao), "CONSERVA.TXT");
    EXPECT_EQ(NomeArquivo(M::modToledoMGV5Ver1, T::Teclado), "");
}

TEST(ListaLinhas, IgualdadeSemCaixa) {
    struct Caso {
        std::u16string a, b;
        bool iguais;
    };
    // Comparison is unit by unit with simple case folding: lengths must match, one-to-one folds
    // such as capital and small sharp s or final sigma are equal, and ß never expands to SS.
    const Caso casos[] = {
        {u"Pão de Queijo", u"PÃO DE QUEIJO", true},
        {u"Pão de Queijo", u"Pão de Queijo ", false}, // another length
        {u"\u1E9E", u"\u00DF", true},                 // capital and small sharp s
        {u"Straße", u"STRASSE", false},               // no full folding
        {u"ΟΔΟΣ", u"οδος", true},                     // final sigma folds too
        {u"abc", u"abd", false},
        {u"", u"", true},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(IguaisSemCaixa(c.a, c.b), c.iguais);
    }
}

// Two Windows-1252 bytes fold alike exactly when the characters they stand
// for do; each pair is also tried inside a longer line, at every place of an
// eight-byte word and past it.
TEST(ListaLinhas, DobraDosBytesIgualADosCaracteres) {
    // All 65536 byte pairs. pos = (a + b) % 11 puts the pair at one of the 11 places in the line,
    // inside the first eight-byte word or in the three-byte tail: a = 200, b = 3 gives pos 5. The
    // q and Q around it fold alike, so the pair alone decides the result.
    for (int a = 0; a < 256; ++a) {
        for (int b = 0; b < 256; ++b) {
            const std::u16string ca(1, DeWindows1252(static_cast<unsigned char>(a)));
            const std::u16string cb(1, DeWindows1252(static_cast<unsigned char>(b)));
            const bool iguais = IguaisSemCaixa(ca, cb);
            std::string ba(11, 'q');
            std::string bb(11, 'Q');
            const auto pos = static_cast<std::size_t>((a + b) % 11);
            ba[pos] = static_cast<char>(a);
            bb[pos] = static_cast<char>(b);
            ASSERT_EQ(IguaisSemCaixa(ba, bb), iguais) << a << " " << b;
            ASSERT_EQ(IguaisSemCaixa(ba.substr(pos, 1), bb.substr(pos, 1)), iguais)
                << a << " " << b;
        }
    }
}

TEST(ListaLinhas, IndexOfDaOMesmoQueABuscaLinear) {
    ListaLinhas l;
    std::vector<std::string> referencia;
    // a A ç Ç Š š Ÿ ÿ µ ß
    const std::string letras = "aA\xE7\xC7\x8A\x9A\x9F\xFF\xB5\xDF";
    // Fixed-seed linear congruential generator, so every run draws the same lines; the high bits
    // are taken because this generator's low bits repeat after short periods.
    unsigned semente = 12345;
    auto aleatorio = [&semente](unsigned n) {
        semente = semente * 1103515245u + 12345u;
        return (semente >> 16) % n;
    };
    // Brute-force answer: the first line equal to x without case, read as Windows-1252 text, or
    // -1.
    auto linear = [&referencia](const std::string& x) {
        for (std::size_t k = 0; k < referencia.size(); ++k) {
            if (IguaisSemCaixa(TextoWindows1252(referencia[k]), TextoWindows1252(x))) {
                return static_cast<int>(k);
            }
        }
        return -1;
    };
    for (int i = 0; i < 3000; ++i) {
        // Half of the lines cross a word: the search folds eight bytes at once.
        std::string linha = aleatorio(2) == 0 ? "prefixo:" : "";
        // One to three letters, after an eight-byte prefix half of the time.
        const unsigned tamanho = 1 + aleatorio(3);
        for (unsigned k = 0; k < tamanho; ++k) {
            linha += letras[aleatorio(static_cast<unsigned>(letras.size()))];
        }
        // The lookup is checked before each insert, so both hits and misses are compared.
        ASSERT_EQ(l.IndexOf(linha), linear(linha)) << i;
        if (aleatorio(2) == 0) {
            l.Add(linha); // duplicates allowed: the first one must still answer
            referencia.push_back(linha);
        } else if (linear(linha) < 0) {
            EXPECT_TRUE(l.AddSeAusente(linha));
            referencia.push_back(linha);
        } else {
            EXPECT_FALSE(l.AddSeAusente(linha));
        }
    }
    // Count and indexing follow insertion order, and Bytes is every line followed by CR LF.
    ASSERT_EQ(l.Count(), static_cast<int>(referencia.size()));
    std::string arquivo;
    for (std::size_t k = 0; k < referencia.size(); ++k) {
        EXPECT_EQ(l[static_cast<int>(k)], referencia[k]);
        arquivo += referencia[k] + "\r\n";
    }
    EXPECT_EQ(l.Bytes(), arquivo);
}

// A line is built in the buffer itself: a repeat is cut back off, and a line
// left open (its writing failed) never reaches the file.
TEST(ListaLinhas, LinhaConstruidaNoBuffer) {
    ListaLinhas l;
    l.Add("a");
    // Abre opens a line in the buffer for appending; until it is closed it is not in Bytes, and
    // the next Abre starts over, so "meia" never appears.
    l.Abre() += "meia";
    EXPECT_EQ(l.Bytes(), "a\r\n");
    l.Abre() += "b";
    EXPECT_TRUE(l.FechaSeAusente());
    // "A" matches "a" without case, so FechaSeAusente cuts the open line back off and returns
    // false.
    l.Abre() += "A";
    EXPECT_FALSE(l.FechaSeAusente());
    EXPECT_EQ(l.Bytes(), "a\r\nb\r\n");
    EXPECT_EQ(l.Count(), 2);
    EXPECT_EQ(l[1], "b");
}

// Megabytes of lines: the buffer grows many times in place of copying and
// keeps every byte, and a copy of the list is the same file.
TEST(ListaLinhas, ArquivoGrandeCresceSemPerderBytes) {
    ListaLinhas l;
    std::string arquivo;
    // Even lines go through Add, odd ones through Abre and Fecha; lengths run up to 96 x's past
    // the number, several megabytes in all.
    for (int i = 0; i < 100000; ++i) {
        std::string linha = std::to_string(i) + std::string(static_cast<std::size_t>(i % 97), 'x');
        if (i % 2 == 0) {
            l.Add(linha);
        } else {
            l.Abre() += linha;
            l.Fecha();
        }
        arquivo += linha + "\r\n";
    }
    ASSERT_EQ(l.Bytes(), arquivo);
    EXPECT_EQ(l[0], "0");
    EXPECT_EQ(l[99999], "99999" + std::string(99999 % 97, 'x'));
    EXPECT_EQ(l.IndexOf("12345" + std::string(12345 % 97, 'X')), 12345);
    // A copy holds the same bytes as the list it was made from.
    const ListaLinhas copia = l;
    EXPECT_EQ(copia.Bytes(), arquivo);
    ListaLinhas frente;
    frente.Add("k");
    l.InsereNaFrente(frente);
    EXPECT_EQ(l.Bytes(), "k\r\n" + arquivo);
    EXPECT_EQ(l[100000], "99999" + std::string(99999 % 97, 'x'));
}

TEST(ListaLinhas, InsereNaFrente) {
    ListaLinhas teclas;
    teclas.Add("k1");
    teclas.Add("k2");
    ListaLinhas teclados;
    teclados.AddSeAusente("t1");
    // "T1" equals "t1" without case, so nothing is added.
    EXPECT_FALSE(teclados.AddSeAusente("T1"));
    EXPECT_EQ(teclas.IndexOf("K2"), 1);
    teclas.InsereNaFrente(teclados);
    EXPECT_EQ(teclas.Bytes(), "t1\r\nk1\r\nk2\r\n");
    EXPECT_EQ(teclas[0], "t1");
    EXPECT_EQ(teclas[2], "k2");
    // After prepending, lookups answer with the shifted indexes, and the prepended lines are found
    // too.
    EXPECT_EQ(teclas.IndexOf("K2"), 2);
    EXPECT_EQ(teclas.IndexOf("T1"), 0);
    EXPECT_FALSE(teclas.AddSeAusente("K1"));
    EXPECT_EQ(teclas.Bytes(), "t1\r\nk1\r\nk2\r\n");
}

} // namespace
} // namespace cargabal
