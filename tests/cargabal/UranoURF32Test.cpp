// Urano URF32: the five plain files byte for byte, the recipe duplicate rule
// and the 9-character price text under different regional separators.
#include "cargabal/Urano.hpp"
#include "cargabal/ZADeCargaBal.hpp"
#include "comum/GeradorTeste.hpp"

#include <filesystem>
#include <gtest/gtest.h>
#include <vector>

namespace cargabal {
namespace {

using testes::LeArquivo;
using testes::PastaTemporaria;

using testes::B;

// The fixture's Gera always generates with comma as the decimal separator and dot as the thousands
// separator, then returns the names of the files written, in order. Novo also stores the recipe
// text in InformacaoExtra.
class UranoURF32Arquivos : public testes::GeradorTeste {
protected:
    TZADeCargaBalItem& Novo(std::int32_t codigo, std::u16string receita = u"") {
        TZADeCargaBalItem& p = GeradorTeste::Novo(codigo);
        p.InformacaoExtra().Receita = std::move(receita);
        return p;
    }
    std::vector<std::string> Gera() {
        FGerador.Numeros = {u',', u'.'};
        return GeradorTeste::Gera(TZADeCargaBalModelo::modUranoURF32);
    }
};

TEST_F(UranoURF32Arquivos, CincoArquivosDeUmProduto) {
    TZADeCargaBalItem& p = Novo(123, u"Leite, sal e coalho");
    p.Descricao = u"QUEIJO PRATO";
    // Currency counts ten-thousandths. 259000 is 25.90, written as the nine-character price "
    // 25,90".
    p.ValorVenda = Currency{259000};
    p.Validade = 10;
    TZADeCargaBalNutricional& n = p.Nutricional();
    n.Qtd = 100;
    n.ValorEnergetico = 250;
    // Macronutrients are written as six digits in tenths, with the rest cut off: 1.0 becomes
    // 000010 and 0.55 becomes 000005.
    n.Carboidrato = Currency{123500}; // 12.35 -> 000123
    n.Proteina = Currency{10000};
    n.GorduraTotal = Currency{5500};
    n.Fibra = Currency{29999}; // cut, not rounded
    n.Sodio = Currency{4500};  // 0.45 -> 00045
    const std::vector<std::string> nomes = {
        "PRODUTOS.TXT", "RECEITAS.TXT", "INFORMACOESNUTRICIONAIS.TXT",
        "PRODUTOSINFORMACOESNUTRICIONAIS.TXT", "PRODUTOSRECEITAS.TXT"};
    EXPECT_EQ(Gera(), nomes);
    // The product line is the code right-aligned in six characters, then '*', the sale-type digit,
    // the description padded to 20, the nine-character price, the shelf life in five characters,
    // and D for days.
    EXPECT_EQ(Arquivo("PRODUTOS.TXT"), "   123*0QUEIJO PRATO" + B(8) + "    25,90   10D\r\n");
    // The field widths are code 5, Qtd 6, energy 5, six 6-digit nutrient fields and sodium 5, for
    // a fixed 57 characters before CRLF. The two fields left unset stay at zeros.
    EXPECT_EQ(Arquivo("INFORMACOESNUTRICIONAIS.TXT"), "  123"
                                                      "000100"
                                                      "00250"
                                                      "000123"
                                                      "000010"
                                                      "000005"
                                                      "000000"
                                                      "000000"
                                                      "000029"
                                                      "00045\r\n");
    // A recipe line is a four-digit zero-padded code, a space, and the text padded to 254: "Leite,
    // sal e coalho" has 19 characters, so 235 blanks follow.
    EXPECT_EQ(Arquivo("RECEITAS.TXT"), "0123 Leite, sal e coalho" + B(254 - 19) + "\r\n");
    // Link lines pair the six-wide product code with a five-wide code.
    EXPECT_EQ(Arquivo("PRODUTOSINFORMACOESNUTRICIONAIS.TXT"), "   123  123\r\n");
    EXPECT_EQ(Arquivo("PRODUTOSRECEITAS.TXT"), "   123  123\r\n");
}

// Product 1's two-character recipe gets no recipe line or link, while product 2's three-character
// one does. No product has a quantity, so no nutrition link file is produced.
TEST_F(UranoURF32Arquivos, SemQuantidadeNemReceitaNaoHaVinculos) {
    Novo(1, u"ab");
    Novo(2, u"abc").Nutricional().Qtd = 0;
    const std::vector<std::string> nomes = {"PRODUTOS.TXT", "RECEITAS.TXT",
                                            "INFORMACOESNUTRICIONAIS.TXT", "PRODUTOSRECEITAS.TXT"};
    EXPECT_EQ(Gera(), nomes);
    // The nutrition file still gets one all-zero line per product: 11 + 36 + 5 = 52 digits after
    // the code.
    const std::string zeros = "00000000000" + std::string(36, '0') + "00000";
    EXPECT_EQ(Arquivo("INFORMACOESNUTRICIONAIS.TXT"),
              "    1" + zeros + "\r\n    2" + zeros + "\r\n");
    EXPECT_EQ(Arquivo("RECEITAS.TXT"), "0002 abc" + B(251) + "\r\n");
    EXPECT_EQ(Arquivo("PRODUTOSRECEITAS.TXT"), "     2    2\r\n");
}

// Recipes are cut to 254 characters and keyed by their four-digit code (12345, 1234 and 12347 all
// give 1234). A text equal to an earlier one under the same key, ignoring case, gets neither a
// recipe line nor a link.
TEST_F(UranoURF32Arquivos, ReceitaRepetidaNaoGanhaLinhaNemVinculo) {
    const std::u16string longa(260, u'a');
    Novo(12345, longa);
    Novo(12346, std::u16string(254, u'A') + u"xyz"); // same first 254, other case
    Novo(1234, u"A" + longa);                        // code 1234 as well
    Novo(99, longa);                                 // another code: a line of its own
    Novo(12347, u"outra receita");
    Gera();
    const std::string a254(254, 'a');
    EXPECT_EQ(Arquivo("RECEITAS.TXT"),
              "1234 " + a254 + "\r\n0099 " + a254 + "\r\n1234 outra receita" + B(241) + "\r\n");
    EXPECT_EQ(Arquivo("PRODUTOSRECEITAS.TXT"), " 1234512345\r\n    99   99\r\n 1234712347\r\n");
}

// A seven-digit code is cut from the right to six digits for products, five for nutrition and four
// for recipes. The description is cut to 20 characters, and a negative shelf life keeps its sign.
TEST_F(UranoURF32Arquivos, CodigosLongosValidadeETipoDeVenda) {
    const TZADeCargaBalTipoVenda tipos[] = {
        TZADeCargaBalTipoVenda::tpvPeso, TZADeCargaBalTipoVenda::tpvUnidade,
        TZADeCargaBalTipoVenda::tpvEAN13, TZADeCargaBalTipoVenda::tpvEAN13Und};
    for (const TZADeCargaBalTipoVenda t : tipos) {
        TZADeCargaBalItem& p = Novo(1234567, u"receita");
        p.Tipo = t;
        p.Validade = -123;
        p.TipoValidade = TZADeCargaBalTipoValidade::tpvMeses;
        p.Nutricional().Qtd = 1;
        p.Descricao = u"ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    }
    Gera();
    std::string produtos;
    // Weight and EAN-13 sales are written as 0; unit and EAN-13 unit sales are written as 6.
    for (const char* tipo : {"0", "6", "0", "6"}) {
        produtos += "123456*" + std::string(tipo) + "ABCDEFGHIJKLMNOPQRST     0,00 -123M\r\n";
    }
    EXPECT_EQ(Arquivo("PRODUTOS.TXT"), produtos);
    EXPECT_EQ(Arquivo("INFORMACOESNUTRICIONAIS.TXT").substr(0, 11), "12345000001");
    EXPECT_EQ(Arquivo("RECEITAS.TXT").substr(0, 12), "1234 receita");
    // Four products share one recipe key, so there is a single recipe link. Each product still
    // gets its own nutrition link.
    EXPECT_EQ(Arquivo("PRODUTOSRECEITAS.TXT"), "12345612345\r\n");
    EXPECT_EQ(Arquivo("PRODUTOSINFORMACOESNUTRICIONAIS.TXT"),
              "12345612345\r\n12345612345\r\n12345612345\r\n12345612345\r\n");
}

// Both separator sets give the same text: every dot becomes a comma. Values round half away from
// zero to cents, and the text is cut to its first nine characters, so "123,456,78" becomes
// "123,456,7".
TEST(UranoURF32Preco, MesmoTextoComSeparadoresBrasileirosEIngleses) {
    const ConfiguracaoNumerica brasil{u',', u'.'};
    const ConfiguracaoNumerica ingles{u'.', u','};
    const struct {
        std::int64_t DezMilesimos;
        std::u16string Texto;
    } casos[] = {
        {259000, u"    25,90"},     {12345000, u" 1,234,50"},
        {1234567800, u"123,456,7"}, // cut to nine: the last decimal is lost
        {1000000000, u"100,000,0"}, {12345678900, u"1,234,567"},
        {0, u"     0,00"},          {1250, u"     0,13"}, // half a cent: away from zero
        {50, u"     0,01"},         {-50, u"    -0,01"},
        {-49, u"     0,00"}, // rounds to zero: no sign
        {-12345000, u"-1,234,50"},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(FormatarPrecoURF32(Currency{c.DezMilesimos}, brasil), c.Texto) << c.DezMilesimos;
        EXPECT_EQ(FormatarPrecoURF32(Currency{c.DezMilesimos}, ingles), c.Texto) << c.DezMilesimos;
    }
}

// Separators other than '.' are kept unchanged. A '\0' thousands separator yields no grouping.
TEST(UranoURF32Preco, OutrosSeparadoresPassamComoEstao) {
    EXPECT_EQ(FormatarPrecoURF32(Currency{12345000}, {u',', u'\0'}), u"  1234,50");
    EXPECT_EQ(FormatarPrecoURF32(Currency{12345000}, {u',', u' '}), u" 1 234,50");
    EXPECT_EQ(FormatarPrecoURF32(Currency{12345000}, {u'\u066B', u'\u066C'}),
              u" 1\u066C234\u066B50");
    EXPECT_EQ(TrocarPontoPorVirgula(u".1.2."), u",1,2,");
}

} // namespace
} // namespace cargabal
