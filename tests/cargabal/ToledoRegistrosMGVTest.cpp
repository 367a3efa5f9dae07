// The MGV record tables, line by line, and the writers' choice of plan per
// variant.
#include "cargabal/Escritas.hpp"
#include "cargabal/Formatacao.hpp"
#include "cargabal/ListaLinhas.hpp"
#include "cargabal/Modelos.hpp"

#include <array>
#include <gtest/gtest.h>
#include <limits>
#include <tuple>
#include <vector>

namespace cargabal {
namespace {

// Fields of a line, concatenated.
template <typename... Partes> std::string C(const Partes&... partes) {
    // A fold over +, starting from an empty string, that concatenates the parts left to right.
    return (std::string() + ... + std::string(partes));
}
std::string B(std::size_t n) {
    return std::string(n, ' ');
}
std::string L(const std::u16string& linha) {
    // Lines are converted to UTF-8 so they can be compared with the narrow literals below.
    return Utf8(linha);
}

// One line of a record table for a product that holds `sub`.
std::u16string Linha(const Registro& r, const TZADeCargaBalItem& p, std::int32_t informacao = 0) {
    // The line is built for a single product through LinhaDoRegistro, with informacao passed on
    // into the Contexto.
    return LinhaDoRegistro(r, Contexto{p, 1, informacao});
}
template <typename S, typename Define>
std::u16string LinhaCom(const Registro& r, const S& sub, Define define,
                        std::int32_t informacao = 0) {
    TZADeCargaBalItem p;
    (p.*define)(std::make_unique<S>(sub));
    return Linha(r, p, informacao);
}

std::u16string LinhaNutricional(const TZADeCargaBalNutricional& n) {
    return LinhaCom(RegistroNutricionalMGV, n, &TZADeCargaBalItem::SetNutricional);
}
std::u16string LinhaNutricionalMGV7(const TZADeCargaBalNutricional& n) {
    return LinhaCom(RegistroNutricionalMGV7, n, &TZADeCargaBalItem::SetNutricional);
}
std::u16string LinhaNutricionalTriunfo(const TZADeCargaBalNutricional& n) {
    return LinhaCom(RegistroNutricionalTriunfo, n, &TZADeCargaBalItem::SetNutricional);
}
// The RDC 429 block as Triunfo places it, after its 46 characters.
std::u16string BlocoRdc429(const TZADeCargaBalNutricional& n) {
    return LinhaNutricionalTriunfo(n).substr(46);
}
std::u16string LinhaTaraCurta(const TZADeCargaBalTaras& t) {
    return LinhaCom(RegistroTaraCurta, t, &TZADeCargaBalItem::SetTara);
}
std::u16string LinhaTaraLonga(const TZADeCargaBalTaras& t) {
    return LinhaCom(RegistroTaraLonga, t, &TZADeCargaBalItem::SetTara);
}
std::u16string LinhaFornecedor(const TZADeCargaBalFornecedor& f) {
    return LinhaCom(RegistroFornecedorMGV, f, &TZADeCargaBalItem::SetFornecedor);
}
std::u16string LinhaFracionador(const TZADeCargaBalFracionador& f) {
    return LinhaCom(RegistroFracionadorMGV, f, &TZADeCargaBalItem::SetFracionador);
}
std::u16string LinhaConservacao(const TZADeCargaBalConservacao& c) {
    return LinhaCom(RegistroConservacaoMGV, c, &TZADeCargaBalItem::SetConservacao);
}
std::u16string LinhaExtra1(const TZADeCargaBalExtra1& e) {
    return LinhaCom(RegistroExtra1MGV, e, &TZADeCargaBalItem::SetExtra1);
}
std::u16string LinhaExtra2(const TZADeCargaBalExtra2& e) {
    return LinhaCom(RegistroExtra2MGV, e, &TZADeCargaBalItem::SetExtra2);
}
std::u16string LinhaInformacao(const TZADeCargaBalInformacaoExtra& info, std::int32_t codigo) {
    return LinhaCom(RegistroInformacaoMGV, info, &TZADeCargaBalItem::SetInformacaoExtra, codigo);
}
std::u16string LinhaDepartamento(const TZADeCargaBalSetor& s) {
    return LinhaCom(RegistroDepartamentoMGV, s, &TZADeCargaBalItem::SetSetor);
}
std::u16string LinhaTecla(const TZADeCargaBalItem& p) {
    return Linha(RegistroTeclaMGV, p);
}
std::u16string LinhaTeclado(const TZadeCargaBalTeclado& t) {
    return LinhaCom(RegistroTecladoMGV, t, &TZADeCargaBalItem::SetTeclado);
}

// Values chosen so that every field shows: distinct digits, cut decimals,
// and reals that lie just below their decimal text.
TZADeCargaBalNutricional NutricionalCompleto() {
    TZADeCargaBalNutricional n;
    n.Codigo = 12;
    n.Qtd = 100;
    n.UndPorcao = TZADeCargaBalNutriUndPorcao::tpMililitros;
    n.PartInteira = 2;
    n.PartDecimal = TZADeCargaBalNutriPartdecimal::tpPara12;
    n.MedCaseira = TZADeCargaBalNutriMedCaseira::tpCopo;
    n.ValorEnergetico = 250;
    n.Carboidrato = Currency{123400}; // 12.34
    n.Proteina = Currency{56700};     // 5.67
    // The nutritional line shows this value as 009, where rounding would have given 010.
    n.GorduraTotal = Currency{9900};  // 0.99: cut, not rounded
    n.GorduraSaturada = Currency{10000};
    n.Fibra = Currency{22500};
    n.Sodio = Currency{1234500}; // 123.45

    n.QtdeAutomaticaPorcao429 = true;
    n.QtdePorcEmb429 = 10;
    n.QtdePorcao429 = 200;
    n.UndPorcao429 = TZADECargaBalNutriUndPorcao429::tpMililitros429;
    n.PartIntMedidaCaseira429 = 1;
    n.PartDecMedidaCaseira429 = TZADeCargaBalNutriPartdecimal429::tpPara34_429;
    n.MedCaseira429 = TZADeCargaBalNutriMedCaseira429::tpPratoRaso429;
    n.ValorEnergetico429 = 1234;
    n.Carboidrato429 = Currency{55500}; // 5.55
    n.AcucaresTotais429 = 2.35;
    n.AcucaresAdicionados429 = 0.3; // 0.2999... in binary: must still print 003
    n.Proteinas429 = 1.0;
    n.GordurasSaturadas429 = 9.99;
    n.GordurasTrans429 = 0.05;
    n.FibraAlimentar429 = 3.3;
    n.Sodio429 = 400.5;
    n.AltoAcucar429 = 1;
    n.AltoSodio429 = 1;
    n.Lactose429 = 0.09375; // an exact half of a ten-thousandth
    n.Galactose429 = 12.3;
    n.ImprimeLactoseGalactose = 1;
    n.AcucaresAdicionadosEstendido429 = 1.25;
    n.AcucaresTotaisEstendido429 = 0.57; // 0.57 * 10000 is 5699.99...: must print 00057
    n.GordurasTotaisEstendido429 = 0.03125;
    n.ProteinasEstendido429 = 123.456;
    return n;
}

// 40 plus 5 characters: the 45-character nutritional record shared by MGV and the start of the two
// longer forms.
const std::string Nutricional45 = C("N000012010010231502500123056009010000022", "01234");
// The 429 block is 13+4+4+21+5+3+5+5 = 60 characters. Lactose429 starts at offset 50 within it.
const std::string Bloco429 =
    C("1010200101528", "1234", "0055", "023003010000099000033", "04005", "101", "00000", "00123");

TEST(ToledoRegistros, NutricionalNasTresFormas) {
    const TZADeCargaBalNutricional n = NutricionalCompleto();
    EXPECT_EQ(L(LinhaNutricional(n)), Nutricional45);
    EXPECT_EQ(L(BlocoRdc429(n)), Bloco429);
    const std::string mgv7 = L(LinhaNutricionalMGV7(n));
    const std::string triunfo = L(LinhaNutricionalTriunfo(n));
    // MGV7 has 45 + 5 ("0000|") + 60 + 21 = 131 characters, and Triunfo has 45 + 1 + 60 = 106. So
    // the block starts at 50 in one and at 46 in the other.
    EXPECT_EQ(mgv7,
              Nutricional45 + "0000|" + Bloco429 + C("1", "00125", "00057", "00003", "12345"));
    EXPECT_EQ(triunfo, Nutricional45 + "|" + Bloco429);
    // The sizes are ASSERTed so the substr and index checks below never run past the end of a
    // shorter line.
    ASSERT_EQ(mgv7.size(), 131u);
    ASSERT_EQ(triunfo.size(), 106u);
    // The columns that the two models share, as their layouts number them.
    EXPECT_EQ(mgv7.substr(50, 60), triunfo.substr(46, 60));
    EXPECT_EQ(mgv7.substr(71, 3), "023");      // AcucaresTotais429 2.35, columns 72-74
    EXPECT_EQ(mgv7.substr(74, 3), "003");      // AcucaresAdicionados429 0.3
    EXPECT_EQ(mgv7[50], '1');                  // QtdeAutomaticaPorcao429, column 51
    EXPECT_EQ(triunfo[46], '1');               // column 47
    EXPECT_EQ(triunfo.substr(96, 5), "00000"); // Lactose429 0.09375 -> 0.0938

    // Only the automatic-portion flag changes, and only column 51 (index 50) goes from '1' to '0'.
    TZADeCargaBalNutricional semAuto = n;
    semAuto.QtdeAutomaticaPorcao429 = false;
    EXPECT_EQ(L(LinhaNutricionalMGV7(semAuto))[50], '0');
}

// Reals outside the range of money saturate instead of overflowing; a value
// that is not a number counts as zero. The field keeps its leading characters.
TEST(ToledoRegistros, ReaisForaDaFaixaDaMoeda) {
    // Each value goes into Lactose429, the five characters at index 96 of the Triunfo line. The
    // line must stay 106 characters long whatever the value.
    const double infinito = std::numeric_limits<double>::infinity();
    const std::vector<std::tuple<double, std::string>> casos = {
        {std::numeric_limits<double>::quiet_NaN(), "00000"},
        {infinito, "92233"},
        {1e300, "92233"},
        {-infinito, "-9223"},
        {-1e300, "-9223"},
    };
    for (const auto& [valor, esperado] : casos) {
        TZADeCargaBalNutricional n;
        n.Lactose429 = valor;
        const std::string linha = L(LinhaNutricionalTriunfo(n));
        ASSERT_EQ(linha.size(), 106u) << valor;
        EXPECT_EQ(linha.substr(96, 5), esperado) << valor;
    }
}

// Valor 150 is 0.015 and is written as 000015. The description is padded to 20 characters, so
// "POTE" is followed by 16 spaces.
TEST(ToledoRegistros, TaraCurtaELonga) {
    TZADeCargaBalTaras t;
    t.Codigo = 3;
    t.Valor = Currency{150}; // 0.015
    t.Descricao = u"POTE";
    t.ValorMaximoTara = Currency{25000}; // 2.5
    EXPECT_EQ(L(LinhaTaraCurta(t)), "0003000015POTE" + B(16));
    // The maximum is written only for tare type 1.
    const std::vector<std::tuple<int, std::string>> casos = {
        {0, "000000"}, {1, "002500"}, {2, "000000"}};
    // Tare types 0 and 2 write zeros in the maximum field, and type 1 writes 2.5 as 002500. Every
    // other column stays the same.
    for (const auto& [tipo, maximo] : casos) {
        t.TipoTara = tipo;
        EXPECT_EQ(L(LinhaTaraLonga(t)),
                  "N0003" + std::to_string(tipo) + "000015" + maximo + "POTE" + B(16))
            << "TipoTara " << tipo;
    }
    t.Descricao = u"DESCRICAO DE TARA COM MAIS DE VINTE";
    // A longer description is cut to its first 20 characters.
    EXPECT_EQ(L(LinhaTaraCurta(t)), "0003000015DESCRICAO DE TARA CO");
}

TEST(ToledoRegistros, RegistrosDeTextos) {
    TZADeCargaBalFornecedor f;
    f.Codigo = 7;
    f.Observacao = u"OBS";
    f.Descricao1 = u"D1";
    f.Descricao2 = u"D2";
    f.Descricao3 = u"D3";
    f.Descricao4 = u"D4";
    f.Descricao5 = std::u16string(60, u'X'); // keeps its first 56
    // Code 0007, an observation padded to 100 characters, then each description padded to 56. The
    // 60 'X's of Descricao5 keep only 56.
    const std::string textos = "0007OBS" + B(97) + "D1" + B(54) + "D2" + B(54) + "D3" + B(54);
    EXPECT_EQ(L(LinhaFornecedor(f)), textos + "D4" + B(54) + std::string(56, 'X'));

    TZADeCargaBalFracionador fr;
    fr.Codigo = 7;
    fr.Observacao = u"OBS";
    fr.Descricao1 = u"D1";
    fr.Descricao2 = u"D2";
    fr.Descricao3 = u"D3";
    // The fractioner and the conservation record use the same layout with three descriptions, so
    // both must give exactly the same text.
    EXPECT_EQ(L(LinhaFracionador(fr)), textos);
    TZADeCargaBalConservacao c;
    c.Codigo = 7;
    c.Observacao = u"OBS";
    c.Descricao1 = u"D1";
    c.Descricao2 = u"D2";
    c.Descricao3 = u"D3";
    EXPECT_EQ(L(LinhaConservacao(c)), textos);

    // The extra fields declare their lines out of order; the file wants 1 to 5.
    TZADeCargaBalExtra1 e1;
    e1.Codigo = 12345; // four digits at most: the leading ones stay
    e1.Linha1 = u"L1";
    e1.Linha2 = u"L2";
    e1.Linha3 = u"L3";
    e1.Linha4 = u"L4";
    e1.Linha5 = u"L5";
    const std::string linhas =
        B(100) + "L1" + B(54) + "L2" + B(54) + "L3" + B(54) + "L4" + B(54) + "L5" + B(54);
    EXPECT_EQ(L(LinhaExtra1(e1)), "1234" + linhas);
    TZADeCargaBalExtra2 e2;
    e2.Codigo = 2;
    e2.Linha1 = u"L1";
    e2.Linha2 = u"L2";
    e2.Linha3 = u"L3";
    e2.Linha4 = u"L4";
    e2.Linha5 = u"L5";
    EXPECT_EQ(L(LinhaExtra2(e2)), "0002" + linhas);
    EXPECT_EQ(L(LinhaExtra2(e2)).size(), 384u);
}

TEST(ToledoRegistros, InformacaoDepartamentoTeclas) {
    TZADeCargaBalInformacaoExtra info;
    info.Observacao = u"Conservar refrigerado";
    info.Receita = u"Farinha, ovos";
    // The information code is written in six digits (004567). The observation is padded to 100
    // characters (21 + 79) and the recipe to 840 (13 + 827).
    EXPECT_EQ(L(LinhaInformacao(info, 4567)),
              "004567Conservar refrigerado" + B(79) + "Farinha, ovos" + B(827));

    TZADeCargaBalSetor s;
    s.Codigo = 5;
    s.Descricao = u"PADARIA E CONFEITARIA COM NOME MUITO LONGO";
    // The department code takes two digits, and the description is cut to its first 40 characters.
    EXPECT_EQ(L(LinhaDepartamento(s)), "05PADARIA E CONFEITARIA COM NOME MUITO LON");

    TZADeCargaBalItem p;
    p.Codigo = 321;
    p.Descricao = u"PAO DE QUEIJO RECHEADO COM GOIABADA";
    p.Teclado().Tecla = 7;
    p.Teclado().Pagina_Teclado = 2;
    p.Teclado().Codigo_Teclado = 3;
    // keyboard 03, page 2, key 07, product 000321, then "0"
    EXPECT_EQ(L(LinhaTecla(p)), "032070003210PAO DE QUEIJO RECHEADO C" + B(255));
    // The description "TECLADO n" is built from the code. As it grows the padding shrinks, 91 to
    // 89 spaces, so the line stays 105 characters.
    EXPECT_EQ(L(LinhaTeclado(p.Teclado())), "OBS03TECLADO 3" + B(91));
    p.Teclado().Codigo_Teclado = 123; // the code field keeps its leading digits
    EXPECT_EQ(L(LinhaTeclado(p.Teclado())), "OBS12TECLADO 123" + B(89));
}

TEST(ToledoRegistros, FormaPorFamiliaEVariante) {
    using F = Escritor;
    const auto FormaDaVariante = [](F familia, int variante) {
        return PlanoDaVariante(familia, variante);
    };
    // Toledo maps variants 0 to 3 to four plans. ToledoMGV7 and Triunfo have a plan only for
    // variant 4. Any other variant, negative ones included, gives nullptr.
    const std::vector<std::tuple<F, int, const PlanoEscrita*>> casos = {
        {F::Toledo, 0, &PlanoToledo},   {F::Toledo, 1, &PlanoMGV5Ver1}, {F::Toledo, 2, &PlanoMGV5},
        {F::Toledo, 3, &PlanoMGV6},     {F::Toledo, 4, nullptr},        {F::Toledo, -1, nullptr},
        {F::ToledoMGV7, 4, &PlanoMGV7}, {F::ToledoMGV7, 3, nullptr},    {F::ToledoMGV7, 0, nullptr},
        {F::Triunfo, 4, &PlanoTriunfo}, {F::Triunfo, 3, nullptr},       {F::Triunfo, 5, nullptr},
    };
    for (const auto& [familia, variante, forma] : casos) {
        EXPECT_EQ(FormaDaVariante(familia, variante), forma)
            << static_cast<int>(familia) << " variante " << variante;
    }
}

// A writer given a variant it does not know appends nothing, settles no
// code, and still reports every product.
TEST(ToledoRegistros, SemFormaSoRelataOProgresso) {
    TZADeCargaBalItens produtos;
    for (int c = 1; c <= 3; ++c) {
        TZADeCargaBalItem& p = produtos.New();
        p.Codigo = c;
        p.Descricao = u"P";
        p.Setor().Codigo = 1;
        p.Teclado().Tecla = 1;
        // A plan would set this code to 0, so finding 99 afterwards shows no code was settled.
        p.InformacaoExtra().Codigo = 99; // would become 0 if settled
    }
    std::array<ListaLinhas, QuantidadeListas> l;
    // Each destination points at its own ListaLinhas, so an empty list shows that nothing was
    // appended for it.
    DestinosCarga listas{};
    for (std::size_t i = 0; i < l.size(); ++i) {
        listas[i] = &l[i];
    }
    std::vector<std::tuple<std::int32_t, int, int>> progresso;
    // A null plan. The callback still receives each product with its zero-based index and the
    // total count, here 3.
    EscreveCarga(nullptr, produtos, listas, {}, [&](const TZADeCargaBalItem& p, int i, int n) {
        progresso.emplace_back(p.Codigo, i, n);
    });
    for (const ListaLinhas& lista : l) {
        EXPECT_TRUE(lista.Vazia());
    }
    EXPECT_EQ(progresso,
              (std::vector<std::tuple<std::int32_t, int, int>>{{1, 0, 3}, {2, 1, 3}, {3, 2, 3}}));
    EXPECT_EQ(produtos.Items(0).InformacaoExtra().Codigo, 99);
}

} // namespace
} // namespace cargabal
