// Toledo family loads (classic Toledo, MGV5 version 1, MGV5, MGV6, MGV7,
// Triunfo) generated through GerarArquivos and read back from disk.
#include "cargabal/Formatacao.hpp"
#include "cargabal/ZADeCargaBal.hpp"
#include "comum/GeradorTeste.hpp"

#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>
#include <tuple>
#include <vector>

namespace cargabal {
namespace {

using M = TZADeCargaBalModelo;
using testes::PastaTemporaria;

using testes::B;
using testes::C;
using testes::Z;

// Fixture over the shared test generator; its Novo and Gera take the place of the base ones for
// the Toledo tests.
class Toledo : public testes::GeradorTeste {
protected:
    // Defaults the description to "P" so tests that only care about codes can omit it; fields set
    // on the returned item after this call still reach the generated files.
    TZADeCargaBalItem& Novo(std::int32_t codigo, std::u16string descricao = u"P") {
        return GeradorTeste::Novo(codigo, std::move(descricao));
    }
    void Gera(M modelo) { GeradorTeste::Gera(modelo); }
};

// ---- Classic Toledo ("TXITENS.TXT") -----------------------------------------

TEST_F(Toledo, PaoFrances) {
    TZADeCargaBalItem& p = Novo(123, u"PAO FRANCES");
    p.Setor().Codigo = 1;
    p.ModeloEtiqueta = 1;
    // 49900 ten-thousandths is 4.99, written in hundredths as the six-digit price "000499".
    p.ValorVenda = Currency{49900};
    p.Validade = 30;
    // Records that the classic model never writes.
    p.Tara().Codigo = 3;
    p.Nutricional().Codigo = 4;
    p.Teclado().Tecla = 5;
    Gera(M::modToledo);
    // The line totals 4+1+6+6+3+50+250 = 320 characters plus CRLF.
    EXPECT_EQ(Arquivo("TXITENS.TXT"),
              C("0101", "0", "000123", "000499", "030", "PAO FRANCES") + B(39) + B(250) + "\r\n");
    EXPECT_EQ(Nomes(), std::vector<std::string>{"TXITENS.TXT"});
}

// Each case pins one sale-type digit and one cut: unit "1", EAN13 "2", EAN13 by unit "5", weight
// "0".
TEST_F(Toledo, CortesETiposDeVenda) {
    struct Caso {
        std::int32_t Codigo;
        TZADeCargaBalTipoVenda Tipo;
        std::int64_t Preco; // ten-thousandths
        std::u16string Descricao;
        std::u16string Receita;
        std::string Esperado;
    };
    const std::string d50(50, 'D');
    const std::string r250(250, 'R');
    // Worked cuts: code 1234567 keeps its first six digits "123456"; a 51-character description
    // keeps 50; a 251-character recipe keeps 250; 100000000 ten-thousandths is 10000.00 and fills
    // the price as "100000".
    const std::vector<Caso> casos = {
        {1, TZADeCargaBalTipoVenda::tpvUnidade, 49990, u"A", u"", // 4.999: cut, not rounded
         C("0000", "1", "000001", "000499", "000", "A") + B(49) + B(250)},
        {2, TZADeCargaBalTipoVenda::tpvEAN13, 100000000, u"A", u"", // 10000.00
         C("0000", "2", "000002", "100000", "000", "A") + B(49) + B(250)},
        {1234567, TZADeCargaBalTipoVenda::tpvEAN13Und, 0, u"A", u"ABC",
         C("0000", "5", "123456", "000000", "000", "A") + B(49) + "ABC" + B(247)},
        {4, TZADeCargaBalTipoVenda::tpvPeso, 0, std::u16string(51, u'D'), std::u16string(251, u'R'),
         C("0000", "0", "000004", "000000", "000") + d50 + r250},
    };
    for (const Caso& c : casos) {
        TZADeCargaBalItem& p = Novo(c.Codigo, c.Descricao);
        p.Tipo = c.Tipo;
        p.ValorVenda = Currency{c.Preco};
        p.InformacaoExtra().Receita = c.Receita;
    }
    Gera(M::modToledo);
    const auto linhas = Linhas("TXITENS.TXT");
    ASSERT_EQ(linhas.size(), casos.size());
    for (std::size_t i = 0; i < casos.size(); ++i) {
        EXPECT_EQ(linhas[i], casos[i].Esperado) << "case " << i;
        // Cutting and padding keep every line at 320 characters whatever the input lengths.
        EXPECT_EQ(linhas[i].size(), 320u);
    }
}

// Two items share code 7 and both are written, so the writer does not merge repeated codes.
TEST_F(Toledo, CodigosRepetidosEProgressoDoEscritor) {
    Novo(7, u"A");
    Novo(7, u"A");
    Novo(8, u"B");
    std::vector<std::tuple<std::u16string, int, int>> progresso;
    FGerador.OnProgresso = [&](const std::u16string& m, int a, int t) {
        progresso.emplace_back(m, a, t);
    };
    Gera(M::modToledo);
    EXPECT_EQ(Linhas("TXITENS.TXT").size(), 3u);
    // Progress starts at 0 of the total, reports each product with the count done before it, and
    // ends at the total; each message carries the six-digit code and the description.
    const std::vector<std::tuple<std::u16string, int, int>> esperado = {
        {u"Iniciando a geração dos arquivos", 0, 3},
        {u"Gerando produto 000007 A", 0, 3},
        {u"Gerando produto 000007 A", 1, 3},
        {u"Gerando produto 000008 B", 2, 3},
        {u"Terminado", 3, 3}};
    EXPECT_EQ(progresso, esperado);
}

// ---- MGV item lines ---------------------------------------------------------

class ToledoMGV : public Toledo {
protected:
    // Sets nearly every MGV field to a distinct small value so each column of the expected lines
    // traces back to one field.
    TZADeCargaBalItem& BoloDeFuba() {
        TZADeCargaBalItem& p = Novo(4567, u"BOLO DE FUBA");
        p.Setor().Codigo = 7;
        p.Setor().Descricao = u"PADARIA";
        p.Tipo = TZADeCargaBalTipoVenda::tpvUnidade;
        p.ValorVenda = Currency{123400};
        p.Validade = 5;
        p.InformacaoExtra().Receita = u"Farinha, ovos";
        p.Nutricional().Codigo = 12;
        p.ImpEmbalagem = 0;
        p.CodigoFornecedor = 3;
        p.Lote = u"L5";
        p.CodigoTara = 2;
        p.CodigoFracionador = 4;
        p.CodigoExtra1 = 8;
        p.CodigoExtra2 = 9;
        p.CodigoConservacao = 6;
        p.EAN13Fornecedor = u"789";
        p.Tara().Codigo = 3;
        p.Tara().Valor = Currency{150};
        p.Tara().Descricao = u"POTE";
        return p;
    }
    // The first 68 columns of every MGV item line: "07" sector, "1" unit sale, "004567" code,
    // "001234" for 12.34, "005" validity, and the description padded to 50.
    const std::string Inicio = C("07", "1", "004567", "001234", "005", "BOLO DE FUBA") + B(38);
};

TEST_F(ToledoMGV, LinhaDoItemPorModelo) {
    TZADeCargaBalItem& p = BoloDeFuba();
    // Column 69 starts with the information code, filled with the product code 004567; then
    // nutrition "000012", supplier "0003", lot "L5" left-padded with zeros to 12, tare "0002" and
    // fractionator "0004".
    const std::string meio = C("004567", "0000", "000012", "1", "0", "0003", "0000000000L5") +
                             Z(11) + C("0", "0000", "0002", "0004");
    // MGV5 writes zeros where MGV6, MGV7 and Triunfo write the extra-field codes 8 and 9;
    // conservation "0006" and the supplier EAN "789" padded to 12 are common to all.
    const std::string mgv5 = Inicio + meio + C("0000", "0000", "0006", "000000000789");
    const std::string mgv6 = Inicio + meio + C("0008", "0009", "0006", "000000000789");
    const std::vector<std::tuple<M, std::string>> casos = {{M::modToledoMGV5, mgv5},
                                                           {M::modToledoMGV6, mgv6},
                                                           {M::modToledoMGV7, mgv6},
                                                           {M::modTriunfoRdc429, mgv6}};
    for (const auto& [modelo, esperado] : casos) {
        Gera(modelo);
        EXPECT_EQ(Linha("ITENSMGV.TXT"), esperado) << NomeEnumerador(modelo);
        // Generation writes back into the item: the unset information code becomes the product
        // code.
        EXPECT_EQ(p.InformacaoExtra().Codigo, 4567) << "settled to the product's code";
    }
    // The tare forms: short for MGV5 and Triunfo, long for MGV6 and MGV7.
    const std::vector<std::tuple<M, std::string>> taras = {
        {M::modToledoMGV5, "0003000015POTE" + B(16)},
        {M::modToledoMGV6, "N00030000015000000POTE" + B(16)},
        {M::modToledoMGV7, "N00030000015000000POTE" + B(16)},
        {M::modTriunfoRdc429, "0003000015POTE" + B(16)}};
    // The tare value of 150 ten-thousandths shows as "000015" in the short form; the long form
    // adds a leading "N" and wider numeric fields.
    for (const auto& [modelo, esperado] : taras) {
        Gera(modelo);
        EXPECT_EQ(Linha("TARA.TXT"), esperado) << NomeEnumerador(modelo);
    }
}

TEST_F(ToledoMGV, MGV5Versao1) {
    TZADeCargaBalItem& p = BoloDeFuba();
    // A nonzero information code, a key and an extra field are set to show this model writes none
    // of them and leaves the item's code unchanged.
    p.InformacaoExtra().Codigo = 15;
    p.Teclado().Tecla = 1;
    p.Extra1().Codigo = 1;
    TZADeCargaBalItem& semReceita = Novo(88, u"SEM RECEITA");
    semReceita.InformacaoExtra().Codigo = 15;
    Gera(M::modToledoMGV5Ver1);
    // Version 1 lines are narrower: the nutrition code takes four digits ("0012") instead of six
    // and the line ends after "0" and "00"; product 88 without a recipe still shows its own code
    // "000088" in column 69.
    EXPECT_EQ(
        Linhas("ITENSMGV.TXT"),
        (std::vector<std::string>{
            Inicio + C("004567", "000", "0012", "1", "0", "0003", "0000000000L5") + Z(11) +
                C("0", "00"),
            C("00", "0", "000088", "000000", "000", "SEM RECEITA") + B(39) +
                C("000088", "000", "0000", "1", "1", "0000") + Z(12) + Z(11) + C("0", "00")}));
    // The information record carries the product's code; nothing is settled.
    EXPECT_EQ(Linha("TXINFO.TXT").substr(0, 6), "004567");
    EXPECT_EQ(p.InformacaoExtra().Codigo, 15);
    EXPECT_EQ(semReceita.InformacaoExtra().Codigo, 15);
    // No key or extra-field files for this model.
    EXPECT_EQ(Nomes(), (std::vector<std::string>{"ITENSMGV.TXT", "DEPTO.TXT", "TXINFO.TXT",
                                                 "INFNUTRI.TXT", "TARA.TXT"}));
}

// Each row fixes a model, the code before generation and the recipe. Recipes of zero to two
// characters clear the code to 0 and write no record; with three or more, a nonzero code is kept
// and zero becomes the product code 50.
TEST_F(ToledoMGV, CodigoDaInformacaoDepoisDaGeracao) {
    struct Caso {
        M Modelo;
        std::int32_t CodigoAntes;
        std::u16string Receita;
        std::string Coluna69;
        std::int32_t CodigoDepois;
        bool Registro;
    };
    const std::vector<Caso> casos = {
        {M::modToledoMGV5, 0, u"0123456789", "000050", 50, true},
        {M::modToledoMGV6, 15, u"", "000000", 0, false},
        {M::modToledoMGV6, 15, u"ab", "000000", 0, false},
        {M::modToledoMGV6, 15, u"abc", "000015", 15, true},
        {M::modToledoMGV7, 0, u"abc", "000050", 50, true},
        {M::modTriunfoRdc429, 9, u"x", "000000", 0, false},
    };
    for (const Caso& c : casos) {
        // Clearing keeps one product per case, so the single-line checks read only this case's
        // item.
        FGerador.Produtos().Clear();
        TZADeCargaBalItem& p = Novo(50);
        p.InformacaoExtra().Codigo = c.CodigoAntes;
        p.InformacaoExtra().Receita = c.Receita;
        Gera(c.Modelo);
        const std::string rotulo = NomeEnumerador(c.Modelo) + " " + Utf8(c.Receita);
        EXPECT_EQ(Linha("ITENSMGV.TXT").substr(68, 6), c.Coluna69) << rotulo;
        EXPECT_EQ(p.InformacaoExtra().Codigo, c.CodigoDepois) << rotulo;
        EXPECT_EQ(std::filesystem::exists(*FPasta / "TXINFO.TXT"), c.Registro) << rotulo;
        if (c.Registro) {
            // The information record is the six-digit code, 100 blanks and the recipe padded to
            // 840; for "abc" that is 6+100+3+837 = 946 characters.
            EXPECT_EQ(Linha("TXINFO.TXT"),
                      c.Coluna69 + B(100) + Utf8(c.Receita) + B(840 - c.Receita.size()))
                << rotulo;
        }
    }
}

// Checks columns 85 to 150 of an MGV6 line: zero padding on the left and cuts on the right.
TEST_F(ToledoMGV, PreenchimentosECortesDoItem) {
    struct Caso {
        std::u16string Lote;
        std::u16string EAN;
        std::int16_t ImpValidade;
        std::int32_t CodigoTara;
        std::string Esperado; // columns 85 to 150
    };
    // Lot "0" gives the same twelve zeros as an empty lot; "ABC" becomes "000000000ABC"; tare code
    // 12345 keeps its first four digits "1234"; the 13-digit EAN keeps its first 12,
    // "789123456789".
    const std::vector<Caso> casos = {
        {u"0", u"", 1, 0, C("11", "0000") + Z(12) + Z(16) + "0000" + Z(16) + Z(12)},
        {u"ABC", u"7891234567895", 10, 12345,
         C("11", "0000") + Z(9) + "ABC" + Z(16) + "1234" + Z(16) + "789123456789"},
    };
    for (const Caso& c : casos) {
        FGerador.Produtos().Clear();
        TZADeCargaBalItem& p = Novo(1);
        p.Lote = c.Lote;
        p.EAN13Fornecedor = c.EAN;
        p.ImpValidade = c.ImpValidade;
        p.CodigoTara = c.CodigoTara;
        Gera(M::modToledoMGV6);
        const std::string linha = Linha("ITENSMGV.TXT");
        EXPECT_EQ(linha.size(), 150u);
        EXPECT_EQ(linha.substr(84), c.Esperado) << Utf8(c.Lote);
    }
}

// ---- Auxiliary files --------------------------------------------------------

TEST_F(ToledoMGV, ArquivosDoMGV6NaOrdemDoDriver) {
    // Gives every auxiliary record a positive code so each optional file is produced.
    TZADeCargaBalItem& p = BoloDeFuba();
    p.Fornecedor().Codigo = 1;
    p.Fracionador().Codigo = 2;
    p.Conservacao().Codigo = 3;
    p.Extra1().Codigo = 4;
    p.Extra2().Codigo = 5;
    p.Teclado().Tecla = 6;
    // Expected file names, in the order the generator writes them.
    const std::vector<std::string> todos = {
        "ITENSMGV.TXT", "DEPTO.TXT",    "TXINFO.TXT",   "INFNUTRI.TXT", "TARA.TXT",    "TXFORN.TXT",
        "FRACIONA.TXT", "CAMPEXT1.TXT", "CAMPEXT2.TXT", "CONSERVA.TXT", "TXTECLAS.TXT"};
    for (const M modelo : {M::modToledoMGV6, M::modToledoMGV7, M::modTriunfoRdc429}) {
        Gera(modelo);
        EXPECT_EQ(Nomes(), todos) << NomeEnumerador(modelo);
        // Extra field 5 is its four-digit code plus 380 blanks; the sector line is "07" plus
        // "PADARIA" padded to 40.
        EXPECT_EQ(Linha("CAMPEXT2.TXT"), "0005" + B(380));
        EXPECT_EQ(Linha("DEPTO.TXT"), "07PADARIA" + B(33));
    }
    // MGV5 writes key lines but neither keyboard lines nor extra fields.
    Gera(M::modToledoMGV5);
    EXPECT_EQ(Nomes(), (std::vector<std::string>{"ITENSMGV.TXT", "DEPTO.TXT", "TXINFO.TXT",
                                                 "INFNUTRI.TXT", "TARA.TXT", "TXFORN.TXT",
                                                 "FRACIONA.TXT", "CONSERVA.TXT", "TXTECLAS.TXT"}));
    // For key 6 of product 4567 the key line starts "01106004567", followed by the description
    // padded to 24 and 255 blanks.
    EXPECT_EQ(Linha("TXTECLAS.TXT"), C("01106004567", "0", "BOLO DE FUBA") + B(12) + B(255));
}

// Zero and -1 both count as no code for every auxiliary record, and the two-character recipe
// writes no information record, so only the item file remains.
TEST_F(ToledoMGV, CodigoZeroOuNegativoNaoGeraRegistro) {
    for (const int codigo : {0, -1}) {
        FGerador.Produtos().Clear();
        TZADeCargaBalItem& p = Novo(1);
        p.Setor().Codigo = codigo;
        p.Setor().Descricao = u"S";
        p.Nutricional().Codigo = codigo;
        p.Tara().Codigo = codigo;
        p.Fornecedor().Codigo = static_cast<std::int16_t>(codigo);
        p.Fracionador().Codigo = static_cast<std::int16_t>(codigo);
        p.Conservacao().Codigo = static_cast<std::int16_t>(codigo);
        p.Extra1().Codigo = static_cast<std::int16_t>(codigo);
        p.Extra2().Codigo = static_cast<std::int16_t>(codigo);
        p.Teclado().Tecla = codigo;
        p.InformacaoExtra().Receita = u"ab";
        for (const M modelo : {M::modToledoMGV6, M::modToledoMGV7, M::modTriunfoRdc429}) {
            Gera(modelo);
            EXPECT_EQ(Nomes(), std::vector<std::string>{"ITENSMGV.TXT"})
                << NomeEnumerador(modelo) << " code " << codigo;
        }
    }
}

// Repeats are judged per file: supplier text is compared ignoring case, accented letters included,
// while tares sharing a code give one line per distinct text, with "POTE" and "pote" merged.
TEST_F(ToledoMGV, RepetidosIgnorandoCaixa) {
    auto produto = [this](std::int32_t codigo, std::u16string fornecedor, std::u16string tara) {
        TZADeCargaBalItem& p = Novo(codigo);
        p.Fornecedor().Codigo = 1;
        p.Fornecedor().Observacao = std::move(fornecedor);
        p.Tara().Codigo = 2;
        p.Tara().Descricao = std::move(tara);
        p.Setor().Codigo = 3;
        p.Setor().Descricao = u"FRIOS";
    };
    produto(1, u"Laticínios São João", u"POTE");
    produto(2, u"LATICÍNIOS SÃO JOÃO", u"POTE");    // differs only in case: the same
    produto(3, u"Laticínios São João", u"BANDEJA"); // same tare code, other text
    produto(4, u"Laticínios São João", u"pote");
    Gera(M::modToledoMGV6);
    EXPECT_EQ(Linhas("ITENSMGV.TXT").size(), 4u);
    const auto fornecedores = Linhas("TXFORN.TXT");
    ASSERT_EQ(fornecedores.size(), 1u);
    // Windows-1252 bytes of the first spelling.
    EXPECT_EQ(fornecedores[0].substr(0, 23), "0001Latic\xEDnios S\xE3o Jo\xE3o");
    EXPECT_EQ(Linhas("TARA.TXT"), (std::vector<std::string>{"N00020000000000000POTE" + B(16),
                                                            "N00020000000000000BANDEJA" + B(13)}));
    // Four products with the same sector give one department line.
    EXPECT_EQ(Linhas("DEPTO.TXT").size(), 1u);
}

TEST_F(ToledoMGV, TecladosNaFrenteDasTeclas) {
    // Pairs of keyboard and key; the same pair may repeat, and keyboards 1 and 2 each get one
    // heading line.
    const std::vector<std::tuple<int, int>> teclas = {{1, 1}, {1, 2}, {2, 1}, {1, 2}};
    int codigo = 1;
    for (const auto& [teclado, tecla] : teclas) {
        TZADeCargaBalItem& p = Novo(codigo++, u"PRODUTO");
        p.Teclado().Codigo_Teclado = teclado;
        p.Teclado().Tecla = tecla;
    }
    const std::string desc = "PRODUTO" + B(17) + B(255);
    const std::vector<std::string> linhasDeTecla = {
        C("01101000001", "0") + desc, C("01102000002", "0") + desc, C("02101000003", "0") + desc,
        C("01102000004", "0") + desc}; // the same key twice gives two lines
    // One heading per distinct keyboard, placed before all key lines: "OBS", the two-digit
    // keyboard, "TECLADO n" and blanks, 105 characters.
    std::vector<std::string> esperado = {"OBS01TECLADO 1" + B(91), "OBS02TECLADO 2" + B(91)};
    esperado.insert(esperado.end(), linhasDeTecla.begin(), linhasDeTecla.end());
    for (const M modelo : {M::modToledoMGV6, M::modToledoMGV7, M::modTriunfoRdc429}) {
        Gera(modelo);
        EXPECT_EQ(Linhas("TXTECLAS.TXT"), esperado) << NomeEnumerador(modelo);
    }
    // MGV5 writes the same key lines without the headings.
    Gera(M::modToledoMGV5);
    EXPECT_EQ(Linhas("TXTECLAS.TXT"), linhasDeTecla);
}

TEST_F(ToledoMGV, NutricionalPorModeloERepetidos) {
    // All products share nutrition code 5 and energy 90; only the RDC 429 sugars differ.
    auto produto = [this](std::int32_t codigo, double acucares) {
        TZADeCargaBalItem& p = Novo(codigo);
        p.Nutricional().Codigo = 5;
        p.Nutricional().ValorEnergetico = 90;
        p.Nutricional().AcucaresTotais429 = acucares;
    };
    produto(1, 2.35);
    produto(2, 2.35); // identical: one record
    produto(3, 4.0);  // same code, other RDC 429 value
    // The MGV6 record has no RDC 429 field, so the third product's different sugar value makes no
    // second record.
    const std::string curto =
        C("N000005", "0", "000", "0", "00", "0", "00", "0090") + Z(4) + Z(15) + Z(5);
    const std::string rdc = C("0", "000", "000", "0", "00", "0", "00", "0000", "0000");
    const std::string resto = Z(18) + Z(5) + "000" + Z(5) + Z(5);
    Gera(M::modToledoMGV6);
    EXPECT_EQ(Linhas("INFNUTRI.TXT"), std::vector<std::string>{curto});
    Gera(M::modToledoMGV7);
    // MGV7 and Triunfo append "|" and RDC 429 fields, with 2.35 shown as "023" and 4.0 as "040",
    // so code 5 gives two records; MGV7 adds "0000" before the bar and "0" plus 20 zeros at the
    // end.
    EXPECT_EQ(Linhas("INFNUTRI.TXT"),
              (std::vector<std::string>{curto + "0000|" + rdc + "023" + resto + "0" + Z(20),
                                        curto + "0000|" + rdc + "040" + resto + "0" + Z(20)}));
    Gera(M::modTriunfoRdc429);
    EXPECT_EQ(Linhas("INFNUTRI.TXT"),
              (std::vector<std::string>{curto + "|" + rdc + "023" + resto,
                                        curto + "|" + rdc + "040" + resto}));
}

// Both products have a key, so several files would be written.
TEST_F(ToledoMGV, ErroNoMeioNaoGravaNada) {
    Novo(1).Teclado().Tecla = 1;
    Novo(2).Teclado().Tecla = 1;
    // Throws on the progress message for the second product, after the first has been processed.
    FGerador.OnProgresso = [](const std::u16string& m, int atual, int) {
        if (atual == 1 && m.rfind(u"Gerando", 0) == 0) {
            throw std::runtime_error("interrompido");
        }
    };
    // A fresh empty folder, with GerarArquivos called directly so EXPECT_THROW can catch the
    // exception.
    FPasta = std::make_unique<PastaTemporaria>();
    FGerador.Modelo = M::modToledoMGV6;
    EXPECT_THROW(FGerador.GerarArquivos(FPasta->Texto()), std::runtime_error);
    // Nothing partial is left: the folder stays empty and no generated names are reported.
    EXPECT_TRUE(std::filesystem::is_empty(FPasta->Caminho()));
    EXPECT_TRUE(FGerador.ArquivosGerados().empty());
}

} // namespace
} // namespace cargabal
