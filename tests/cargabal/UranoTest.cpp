// Urano and Urano S "PRODUTOS.TXT": framed records compared byte for byte with
// the file on disk, and the exact price text. Expected sums were worked out by
// hand (code units added up outside this code base).
#include "cargabal/Urano.hpp"

#include "cargabal/ArquivoCarga.hpp"
#include "cargabal/ListaLinhas.hpp"
#include "cargabal/ZADeCargaBal.hpp"
#include "comum/GeradorTeste.hpp"

#include <gtest/gtest.h>
#include <limits>
#include <tuple>
#include <vector>

namespace cargabal {
namespace {

using testes::LeArquivo;
using testes::PastaTemporaria;

// Framing bytes: LF, VT, FF or DLE open a record of a given kind, STX starts its body and ETX
// closes it.
const std::string STX = "\x02";
const std::string ETX = "\x03";
const std::string LF = "\x0A";
const std::string VT = "\x0B";
const std::string FF = "\x0C";
const std::string DLE = "\x10";
const std::string CRLF = "\r\n";

using testes::B;

// The saved file split at its line breaks, which every record carries.
std::vector<std::string> Registros(const std::string& arquivo) {
    // Every record ends in CRLF, so the file splits into one string per record without that
    // ending.
    return testes::DivideLinhas(arquivo, "PRODUTOS.TXT");
}

class UranoArquivo : public testes::GeradorTeste {
protected:
    // Adds the price in ten-thousandths and the validity to the base item.
    TZADeCargaBalItem& Novo(std::int32_t codigo, std::u16string descricao, std::int64_t preco,
                            std::int16_t validade) {
        TZADeCargaBalItem& p = GeradorTeste::Novo(codigo, std::move(descricao));
        p.ValorVenda = Currency{preco};
        p.Validade = validade;
        return p;
    }
    TZADeCargaBalItem& QueijoPrato() { return Novo(123, u"QUEIJO PRATO", 259000, 10); }
    // Sold by unit, with a recipe; the nutrition quantity decides the layout.
    TZADeCargaBalItem& PaoDeQueijo(std::int32_t codigo, std::u16string descricao,
                                   std::int32_t qtdNutricional) {
        TZADeCargaBalItem& p = Novo(codigo, std::move(descricao), 125000, 3);
        p.Tipo = TZADeCargaBalTipoVenda::tpvUnidade;
        p.Nutricional().Qtd = qtdNutricional;
        p.InformacaoExtra().Receita = u"POLVILHO, QUEIJO, OVOS";
        return p;
    }
    // Sets both separators before generating, with no thousands separator by default; checks that
    // PRODUTOS.TXT is the only file produced and returns its bytes.
    std::string Gera(TZADeCargaBalModelo modelo, char16_t decimal, char16_t milhar = u'\0') {
        FGerador.Numeros.SeparadorDecimal = decimal;
        FGerador.Numeros.SeparadorMilhar = milhar;
        GeradorTeste::Gera(modelo);
        EXPECT_EQ(FGerador.ArquivosGerados(), std::vector<std::string>{*FPasta / "PRODUTOS.TXT"});
        return Arquivo("PRODUTOS.TXT");
    }
};

// 259000 ten-thousandths is 25.90, written "000025,90", then validity "0010" and "D"; the four hex
// digits before ETX are the sum, rising from 0886 to 0888 because '.' is 46 and ',' is 44.
TEST_F(UranoArquivo, ExemploSegueOSeparadorDecimal) {
    const struct {
        char16_t Decimal;
        char16_t Milhar;
        std::string Registro;
    } casos[] = {
        {u',', u'.', LF + STX + "00123PQUEIJO PRATO" + B(8) + "000025,900010D0886" + ETX},
        {u'.', u',', LF + STX + "00123PQUEIJO PRATO" + B(8) + "000025.900010D0888" + ETX},
    };
    for (const auto& c : casos) {
        FGerador.Produtos().Clear();
        QueijoPrato();
        EXPECT_EQ(Gera(TZADeCargaBalModelo::modUrano, c.Decimal, c.Milhar), c.Registro + CRLF);
        // 1+1+5+1+20+9+4+1+4+1 = 47 bytes per product record.
        EXPECT_EQ(c.Registro.size(), 47u);
    }
}

// Quantity 1 gives the product plus separate VT nutrition and FF recipe records; quantity 0 gives
// one FF record with a blank 209-character nutrition area before the recipe; quantity -1 without a
// recipe gives the product alone.
TEST_F(UranoArquivo, RegistrosNutricionalEReceitaNaOrdemENosTamanhos) {
    PaoDeQueijo(77, u"PAO DE QUEIJO", 1);
    PaoDeQueijo(77, u"PAO DE QUEIJO", 0);
    PaoDeQueijo(77, u"PAO DE QUEIJO", -1).InformacaoExtra().Receita.clear();
    // Header shared by the extra records: 41 characters from STX through "D".
    const std::string cabeca = STX + "00077UPAO DE QUEIJO" + B(7) + "000012,500003D";
    // The recipe area is 615 characters, so the 22-character recipe gets 593 blanks.
    const std::string receita = "POLVILHO, QUEIJO, OVOS" + B(615 - 22);
    const std::string produto = LF + cabeca + "0870" + ETX;
    const std::vector<std::string> esperado = {
        produto,
        VT + cabeca + B(209) + "2291" + ETX,
        FF + cabeca + receita + "58AB" + ETX,
        produto,
        FF + cabeca + B(209) + receita + "72CB" + ETX,
        produto,
    };
    EXPECT_EQ(Registros(Gera(TZADeCargaBalModelo::modUrano, u',')), esperado);
    // 256 = 1+41+209+4+1, 662 = 1+41+615+4+1, 871 = 1+41+209+615+4+1.
    const std::size_t tamanhos[] = {47, 256, 662, 47, 871, 47};
    for (std::size_t i = 0; i < esperado.size(); ++i) {
        EXPECT_EQ(esperado[i].size(), tamanhos[i]) << i;
    }
}

TEST_F(UranoArquivo, SomaAcimaDeFFFFTemCincoDigitos) {
    // The recipe is cut to 615, and the sum exceeds 0xFFFF, so it takes five hex digits and the
    // record grows from 871 to 872.
    Novo(1, u"X", 10000, 0).InformacaoExtra().Receita = std::u16string(700, u'z');
    const std::vector<std::string> r = Registros(Gera(TZADeCargaBalModelo::modUrano, u','));
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[1].size(), 872u);
    // 251 = 1+41+209, where the recipe starts in the combined record.
    EXPECT_EQ(r[1].substr(251, 615), std::string(615, 'z')) << "recipe keeps its first 615";
    EXPECT_EQ(r[1].substr(866), "145EE" + ETX);
}

TEST_F(UranoArquivo, SomaContaUnidadesUtf16EArquivoGuardaWindows1252) {
    // É and € are single UTF-16 units and single Windows-1252 bytes, so the description stays 20
    // bytes on disk; 10273 is 0x2821.
    Novo(5, u"CAF\u00C9 \u20AC", 10000, 0);
    // 10273 = everything up to the "D", with 201 for É and 8364 for €.
    EXPECT_EQ(Gera(TZADeCargaBalModelo::modUrano, u','),
              LF + STX + "00005PCAF\xC9 \x80" + B(14) + "000001,000000D2821" + ETX + CRLF);
}

TEST_F(UranoArquivo, PrecoNegativoOuDeUmMilhaoAlongaORegistro) {
    // Code -5 fills five characters as "000-5" and the negative price adds a leading "-", making
    // the record 48 bytes.
    Novo(-5, u"X", -259000, 0);
    // 1234567.891 needs seven integer digits and rounds to ",89"; validity 12345 keeps "1234"; the
    // empty description becomes 20 blanks.
    Novo(1, u"", 12345678910, 12345); // 1234567.891
    const std::vector<std::string> r = Registros(Gera(TZADeCargaBalModelo::modUrano, u','));
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0], LF + STX + "000-5PX" + B(19) + "-000025,900000D06F3" + ETX);
    EXPECT_EQ(r[1].substr(0, 43), LF + STX + "00001P" + B(20) + "1234567,891234D");
    EXPECT_EQ(r[1].size(), 48u);
}

TEST_F(UranoArquivo, CamposLongosSaoCortadosETiposEAN13) {
    // Code 123456 keeps five digits, the description 20 letters and validity 32767 becomes "3276";
    // EAN13 is written as kind "P" and EAN13 by unit as "U".
    Novo(123456, u"ABCDEFGHIJKLMNOPQRSTUVWXYZ", 0, 32767).Tipo = TZADeCargaBalTipoVenda::tpvEAN13;
    Novo(1, u"", 0, 0).Tipo = TZADeCargaBalTipoVenda::tpvEAN13Und;
    const std::vector<std::string> r = Registros(Gera(TZADeCargaBalModelo::modUrano, u','));
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].substr(2, 40), "12345PABCDEFGHIJKLMNOPQRST000000,003276D");
    EXPECT_EQ(r[1].substr(2, 40), "00001U" + B(20) + "000000,000000D");
}

TEST_F(UranoArquivo, ProgressoPorProduto) {
    QueijoPrato();
    Novo(7, u"PAO", 0, 0);
    std::vector<std::tuple<std::u16string, int, int>> progresso;
    FGerador.OnProgresso = [&](const std::u16string& m, int a, int t) {
        progresso.emplace_back(m, a, t);
    };
    Gera(TZADeCargaBalModelo::modUrano, u',');
    // Start message, one message per product with the count done before it, then the end at the
    // total.
    const std::vector<std::tuple<std::u16string, int, int>> esperado = {
        {u"Iniciando a geração dos arquivos", 0, 2},
        {u"Gerando produto 000123 QUEIJO PRATO", 0, 2},
        {u"Gerando produto 000007 PAO", 1, 2},
        {u"Terminado", 2, 2},
    };
    EXPECT_EQ(progresso, esperado);
}

TEST_F(UranoArquivo, UranoSUsaPontoQualquerQueSejaOSeparador) {
    // Urano S record: DLE framing, six-digit code, 30-character description, a point as decimal,
    // "0000" and 28 blanks, and a lower-case hex sum; 90 bytes in all.
    const std::string registro =
        DLE + STX + "000123PQUEIJO PRATO" + B(18) + "000025.900010D0000" + B(28) + "0e2c" + ETX;
    ASSERT_EQ(registro.size(), 90u);
    QueijoPrato();
    EXPECT_EQ(Gera(TZADeCargaBalModelo::modUranoS, u','), registro + CRLF);
    // The same bytes with either separator, so this model always uses the point.
    EXPECT_EQ(Gera(TZADeCargaBalModelo::modUranoS, u'.', u','), registro + CRLF);
}

TEST_F(UranoArquivo, UranoSComNutricionalEReceita) {
    PaoDeQueijo(123456, u"PAO DE QUEIJO MINEIRO TRADICIONAL ASSADO", 2);
    // The product record is wider; the other two keep the Urano layout with a
    // point, and sum from the kind character on in upper case.
    const std::string cabeca = STX + "12345UPAO DE QUEIJO MINEIR000012.500003D";
    const std::vector<std::string> esperado = {
        DLE + STX + "123456UPAO DE QUEIJO MINEIRO TRADICIO000012.500003D0000" + B(28) + "109f" +
            ETX,
        VT + cabeca + B(209) + "2398" + ETX,
        FF + cabeca + "POLVILHO, QUEIJO, OVOS" + B(615 - 22) + "59B2" + ETX,
    };
    EXPECT_EQ(Registros(Gera(TZADeCargaBalModelo::modUranoS, u',')), esperado);
}

// Rounds the exact ten-thousandths value to the cent, halves to the even cent; a zero result
// carries no minus sign, and the integer part has at least six digits but grows as needed.
TEST(UranoPreco, ArredondaAoCentavoParDoValorExato) {
    constexpr std::int64_t minimo = std::numeric_limits<std::int64_t>::min();
    constexpr std::int64_t maximo = std::numeric_limits<std::int64_t>::max();
    const struct {
        std::int64_t DezMilesimos;
        std::u16string Texto;
    } casos[] = {
        {259000, u"000025,90"},
        {1250, u"000000,12"},  // half: to the even cent below
        {1350, u"000000,14"},  // half: to the even cent above
        {1251, u"000000,13"},  // just above half
        {50, u"000000,00"},    // 0.005
        {150, u"000000,02"},   // 0.015
        {-49, u"000000,00"},   // rounds to zero: no sign
        {-50, u"000000,00"},   // half to the even zero: no sign
        {-150, u"-000000,02"}, // -0.015
        {-51, u"-000000,01"},
        {10000000000, u"1000000,00"},
        {maximo, u"922337203685477,58"},
        {minimo, u"-922337203685477,58"},
    };
    for (const auto& c : casos) {
        std::u16string texto;
        // Called with ',' and no thousands separator, so the integer digits come out ungrouped.
        urano::AcrescentaPreco(texto, Currency{c.DezMilesimos}, u',');
        EXPECT_EQ(texto, c.Texto) << c.DezMilesimos;
    }
}

TEST(UranoSoma, SomaUnidadesSemSinal) {
    EXPECT_EQ(SomaCaracteres(u""), 0);
    // 10 + 2 + 65 = 77.
    EXPECT_EQ(SomaCaracteres(u"\x0A\x02"
                             u"A"),
              77);
    // A surrogate pair counts as its two code units, each above 0x7FFF.
    EXPECT_EQ(SomaCaracteres(u"\U0001F600"), 0xD83D + 0xDE00);
    // 3 × 65535 = 196605, so the sum is not reduced to 16 bits.
    EXPECT_EQ(SomaCaracteres(std::u16string(3, u'\xFFFF')), 3 * 0xFFFF);
}

// The bytes of a line count as the characters they stand for.
TEST(UranoSoma, BytesContamComoSeusCaracteres) {
    // Byte 0x80 counts as 8364, the code of the euro sign it stands for in Windows-1252.
    EXPECT_EQ(SomaCaracteres(std::string_view("\x80")), 8364);
    std::string todos;
    for (int b = 0; b < 256; ++b) {
        todos += static_cast<char>(b);
    }
    // Checks every byte value against the sum of its Windows-1252 decoding.
    EXPECT_EQ(SomaCaracteres(std::string_view(todos)), SomaCaracteres(TextoWindows1252(todos)));
}

// Builds a locale with localedef into a temporary folder and makes it the
// process's LC_NUMERIC for the life of the object; the previous LC_NUMERIC and
// LOCPATH come back at the end.
class LocaleNumericoDeTeste {
public:
    // Copies the current LC_NUMERIC name before any change; FPasta is declared first, so the
    // folder exists when the body points LOCPATH at it.
    LocaleNumericoDeTeste() : FAnterior(std::setlocale(LC_NUMERIC, nullptr)) {
        if (const char* l = std::getenv("LOCPATH")) {
            FLocpath = l;
        }
        ::setenv("LOCPATH", FPasta.Texto().c_str(), 1);
    }
    // Restores LC_NUMERIC, then LOCPATH: set back when it held text, removed otherwise.
    ~LocaleNumericoDeTeste() {
        std::setlocale(LC_NUMERIC, FAnterior.c_str());
        if (FLocpath.empty()) {
            ::unsetenv("LOCPATH");
        } else {
            ::setenv("LOCPATH", FLocpath.c_str(), 1);
        }
    }
    // Needs localedef on the PATH and both locale sources the test builds.
    static bool Disponivel() {
        return std::system("command -v localedef >/dev/null 2>&1") == 0 &&
               std::filesystem::exists("/usr/share/i18n/locales/fr_FR") &&
               std::filesystem::exists("/usr/share/i18n/locales/pt_BR");
    }
    // True when the locale `fonte` in `codificacao` could be built and chosen.
    bool Usa(const std::string& fonte, const std::string& codificacao) {
        const std::string nome = fonte + "." + codificacao;
        const std::string comando = "localedef -c -i " + fonte + " -f " + codificacao + " '" +
                                    (FPasta / nome) + "' >/dev/null 2>&1";
        // The exit status is not checked; success is judged by setlocale accepting the name, which
        // glibc looks up in the LOCPATH folder.
        std::system(comando.c_str());
        return std::setlocale(LC_NUMERIC, nome.c_str()) != nullptr;
    }

private:
    PastaTemporaria FPasta;
    std::string FAnterior;
    std::string FLocpath;
};

// The generator is built after the locale switch and reads its separators from it; the fr_FR
// thousands byte 0xA0 in ISO-8859-1 becomes U+00A0 and is saved as that byte.
TEST(UranoLocale, SeparadoresLidosNaCodificacaoDoLocale) {
    if (!LocaleNumericoDeTeste::Disponivel()) {
        GTEST_SKIP() << "localedef or the locale sources are not installed";
    }
    const struct {
        const char* Fonte;
        const char* Codificacao;
        char16_t Decimal;
        char16_t Milhar;
        std::string Produto; // the URF32 product line as saved
    } casos[] = {
        {"pt_BR", "UTF-8", u',', u'.', "     1*0X" + B(19) + " 1,234,50    0D\r\n"},
        // The thousands separator is the single byte 0xA0 in this code set.
        {"fr_FR", "ISO-8859-1", u',', u'\u00A0',
         "     1*0X" + B(19) +
             " 1\xA0"
             "234,50    0D\r\n"},
    };
    for (const auto& c : casos) {
        // A new object per case builds the locale and restores the saved settings when the case
        // ends.
        LocaleNumericoDeTeste locale;
        ASSERT_TRUE(locale.Usa(c.Fonte, c.Codificacao)) << c.Fonte << "." << c.Codificacao;
        TZADeCargaBal gerador;
        EXPECT_EQ(gerador.Numeros.SeparadorDecimal, c.Decimal) << c.Fonte;
        EXPECT_EQ(gerador.Numeros.SeparadorMilhar, c.Milhar) << c.Fonte;
        TZADeCargaBalItem& p = gerador.Produtos().New();
        p.Codigo = 1;
        p.Descricao = u"X";
        // 12345000 ten-thousandths is 1234.50, long enough to need a thousands separator.
        p.ValorVenda = Currency{12345000};
        gerador.Modelo = TZADeCargaBalModelo::modUranoURF32;
        PastaTemporaria pasta;
        gerador.GerarArquivos(pasta.Texto());
        EXPECT_EQ(LeArquivo(pasta / "PRODUTOS.TXT"), c.Produto) << c.Fonte;
    }
}

} // namespace
} // namespace cargabal
