/*
 * Reads the current locale's decimal and thousands separators into a ConfiguracaoNumerica.
 * localeconv returns bytes in the LC_NUMERIC locale's character set. That set is found by building
 * a locale from that name and asking nl_langinfo_l for its codeset. The bytes are then decoded
 * through ICU, and only the first UTF-16 unit of each separator is kept.
 */
#include "cargabal/ConfiguracaoNumerica.hpp"

#include "cargabal/Formatacao.hpp"

#include <array>
#include <clocale>
#include <cstring>
#include <langinfo.h>
#include <locale.h>
#include <memory>
#include <string>
#include <type_traits>
#include <unicode/ucnv.h>

namespace cargabal {

namespace {

struct FechaConversorLocale {
    void operator()(UConverter* c) const { ucnv_close(c); }
};
struct LiberaLocale {
    void operator()(std::remove_pointer_t<locale_t>* l) const { ::freelocale(l); }
};

// localeconv() answers in the character set of the LC_NUMERIC locale, which
// need not be UTF-8: fr_FR.ISO-8859-1 groups with the single byte 0xA0.
std::string CodificacaoNumerica() {
    const char* nome = std::setlocale(LC_NUMERIC, nullptr); // a query: changes nothing
    if (nome == nullptr) {
        return "UTF-8";
    }
    const std::unique_ptr<std::remove_pointer_t<locale_t>, LiberaLocale> local(
        ::newlocale(LC_CTYPE_MASK, nome, locale_t{}));
    // A name newlocale cannot build falls back to UTF-8.
    return local ? ::nl_langinfo_l(CODESET, local.get()) : "UTF-8";
}

// First character of a separator given in `codificacao`; u'\0' when empty.
char16_t PrimeiroCaractere(const char* bytes, const std::string& codificacao) {
    if (bytes == nullptr || *bytes == '\0') {
        return u'\0';
    }
    UErrorCode erro = U_ZERO_ERROR;
    std::unique_ptr<UConverter, FechaConversorLocale> conversor(
        ucnv_open(codificacao.c_str(), &erro));
    // A separator decoding to more than eight units makes ucnv_toUChars report overflow, so the
    // fallback below is used.
    std::array<UChar, 8> texto{};
    if (U_SUCCESS(erro)) {
        const int32_t tamanho =
            ucnv_toUChars(conversor.get(), texto.data(), static_cast<int32_t>(texto.size()), bytes,
                          static_cast<int32_t>(std::strlen(bytes)), &erro);
        if (U_SUCCESS(erro) && tamanho > 0) {
            return texto[0];
        }
    }
    // Used when ICU cannot open the codeset or decode the bytes.
    const std::u16string utf16 = Utf16(bytes);
    return utf16.empty() ? u'\0' : utf16.front();
}

} // namespace

ConfiguracaoNumerica ConfiguracaoNumerica::DoLocale() {
    ConfiguracaoNumerica c;
    // The thousands separator starts as u'\0' so the early return leaves none. The decimal
    // separator keeps ConfiguracaoNumerica's own default.
    c.SeparadorMilhar = u'\0';
    const std::lconv* lc = std::localeconv();
    if (lc == nullptr) {
        return c;
    }
    const std::string codificacao = CodificacaoNumerica();
    // An empty decimal_point keeps the default decimal separator, whereas an empty thousands_sep
    // stores u'\0'.
    if (const char16_t d = PrimeiroCaractere(lc->decimal_point, codificacao); d != u'\0') {
        c.SeparadorDecimal = d;
    }
    c.SeparadorMilhar = PrimeiroCaractere(lc->thousands_sep, codificacao);
    return c;
}

} // namespace cargabal
