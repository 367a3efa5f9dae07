// Texts brought into the scales' code page, and how findings are told.
#include "cargabal/Achados.hpp"
#include "cargabal/PaginaDeCodigo.hpp"

#include <gtest/gtest.h>
#include <memory>
#include <unicode/ucnv.h>

namespace cargabal {
namespace {

// ICU's answer: a unit the code page holds converts to exactly one byte
// (default-ignorable characters convert to none and are not held).
bool IcuConverte(char16_t c) {
    // A converter per call, closed by the unique_ptr's deleter however the function returns.
    UErrorCode erro = U_ZERO_ERROR;
    std::unique_ptr<UConverter, void (*)(UConverter*)> conversor(ucnv_open("windows-1252", &erro),
                                                                 ucnv_close);
    // With fallbacks off and the stop callback, a unit the code page lacks makes the conversion
    // fail instead of yielding a substitute byte, so erro tells whether it is held.
    ucnv_setFallback(conversor.get(), false);
    ucnv_setFromUCallBack(conversor.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr,
                          &erro);
    char byte[4];
    // Four bytes give room for any result; requiring n == 1 also rejects units that convert to no
    // byte at all.
    const int32_t n = ucnv_fromUChars(conversor.get(), byte, sizeof byte, &c, 1, &erro);
    return U_SUCCESS(erro) && n == 1;
}

TEST(PaginaDeCodigo, ConcordaComOConversorEmCadaUnidadeDoPlanoBasico) {
    // Every unit of the Basic Multilingual Plane except the surrogates, which are not characters
    // alone; NaPagina must be true exactly for the non-control units ICU maps to one byte.
    for (char32_t c = 0; c < 0x10000; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF) {
            continue;
        }
        const auto u = static_cast<char16_t>(c);
        ASSERT_EQ(NaPagina(u), !Controle(u) && IcuConverte(u)) << std::hex << static_cast<unsigned>(c);
    }
}

TEST(PaginaDeCodigo, CadaUnidadeMantemSuaColuna) {
    struct Caso {
        std::u16string Texto, Esperado;
        int Controles, Caracteres;
    };
    const Caso casos[] = {
        {u"LINHA1\r\nLINHA2", u"LINHA1  LINHA2", 2, 0},
        {u"A\tB", u"A B", 1, 0},
        {u"X\u0085Y\u007F", u"X Y ", 2, 0},
        {u"PIZZA\U0001F355", u"PIZZA??", 0, 2},
        {u"\u0100GUA", u"?GUA", 0, 1},
        {u"\u20AC 5,00 \u2122", u"\u20AC 5,00 \u2122", 0, 0},
        {u"P\u00C3O \u00E7\u00FF", u"P\u00C3O \u00E7\u00FF", 0, 0},
    };
    for (const Caso& caso : casos) {
        TrocasPagina trocas;
        const std::u16string texto = NaPaginaDeCodigo(caso.Texto, &trocas);
        EXPECT_EQ(texto, caso.Esperado);
        EXPECT_EQ(texto.size(), caso.Texto.size());
        EXPECT_EQ(trocas.Controles, caso.Controles);
        EXPECT_EQ(trocas.Caracteres, caso.Caracteres);
    }
    // Built with an explicit length so the embedded NUL is kept; without a TrocasPagina the
    // controls are still replaced by spaces.
    const std::u16string comNul(u"A\0B\x02\x03", 5);
    EXPECT_EQ(NaPaginaDeCodigo(comNul), u"A B  ");
}

TEST(Achados, ResumoContaSoOQueImportaEDescricaoNomeiaProdutoECampo) {
    // Product code, file, line, field, value in the register, value written and kind, as
    // DescreveAchado prints them below.
    const Achado cortado{12345678, "TXITENS.TXT", 3, "Codigo", u"12345678", u"123456",
                         TipoAchado::NumeroCortado};
    const Achado texto{7, "TXITENS.TXT", 4, "Descricao", u"QUEIJO PRATO FATIADO", u"QUEIJO",
                       TipoAchado::TextoCortado};
    const Achado preco{9, "TXITENS.TXT", 5, "ValorVenda", u"0.00", u"000000",
                       TipoAchado::PrecoNaoPositivo};

    // Cut texts alone are not "beyond cut texts", and no findings give an empty summary.
    EXPECT_FALSE(Conta({texto, texto}).AlemDeTextosCortados());
    EXPECT_EQ(ResumoAchados(Conta({})), "");
    const ContagemAchados c = Conta({cortado, texto, preco, cortado});
    // Of the four findings three are grave: the two cut numbers and the price; the cut text is
    // left out.
    EXPECT_EQ(c.Graves(), 3U);
    EXPECT_EQ(ResumoAchados(c), "Carga com diferenças do cadastro: 2 números cortados, 1 texto "
                                "cortado, 1 preço não positivo");
    EXPECT_EQ(DescreveAchado(cortado),
              "produto 12345678: Codigo \"12345678\" gravado como \"123456\" (TXITENS.TXT, linha 3)");
    EXPECT_EQ(DescreveAchado(preco), "produto 9: ValorVenda 0.00 não é positivo (TXITENS.TXT, linha 5)");

    std::vector<Achado> muitos(12, cortado);
    muitos.insert(muitos.begin(), texto); // cut texts are not listed
    // Of the 12 grave findings at most 10 are listed, one per line, followed by "e mais 2"; the
    // cut text in front is not listed, and a list of only cut texts gives an empty string.
    const std::string lista = ListaGraves(muitos, 10);
    EXPECT_EQ(std::count(lista.begin(), lista.end(), '\n'), 10);
    EXPECT_TRUE(lista.ends_with("\ne mais 2"));
    EXPECT_EQ(ListaGraves({texto}, 10), "");
}

} // namespace
} // namespace cargabal
