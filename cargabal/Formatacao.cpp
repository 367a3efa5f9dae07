/*
 * Builds fixed-width numeric and text fields for the load files. A number's digits are written
 * backwards into a 48-character buffer, and the result is a view into that buffer. Money passes
 * through Escala first, which turns its ten-thousandths into an integer at the wanted number of
 * decimals. The Acrescenta functions append to a line, pad the field and cut it to its leading
 * characters. The Completa and Formatar forms wrap them to return a new string. The rest maps
 * enumerations to code texts and converts between UTF-8 and UTF-16 with ICU.
 */
#include "cargabal/Formatacao.hpp"

#include "cargabal/Codigos.hpp"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <stdexcept>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

namespace cargabal {

namespace {

// Wide enough for any money value times 10^18.
__extension__ typedef __int128 Int128;

// Decimal digits of an int128, with a leading "-" when negative.
std::size_t EscreveDecimal(Int128 valor, std::array<char16_t, 48>& buffer) {
    // Digits fill from the end of the buffer. Forty-eight characters hold the 39 digits of any
    // int128 plus a sign.
    std::size_t fim = buffer.size();
    std::size_t pos = fim;
    const bool negativo = valor < 0;
    // Nearly every value fits 64 bits, where division is several times cheaper.
    if (valor >= std::numeric_limits<std::int64_t>::min() &&
        valor <= std::numeric_limits<std::int64_t>::max()) {
        const auto v64 = static_cast<std::int64_t>(valor);
        // Unsigned negation keeps the most negative value exact.
        std::uint64_t m =
            negativo ? 0 - static_cast<std::uint64_t>(v64) : static_cast<std::uint64_t>(v64);
        do {
            buffer[--pos] = static_cast<char16_t>(u'0' + m % 10);
            m /= 10;
        } while (m != 0);
        if (negativo) {
            buffer[--pos] = u'-';
        }
        return pos;
    }
    // Work on the negative side so that the most negative value needs no care.
    Int128 v = negativo ? valor : -valor;
    do {
        // The remainder of a negative value is zero or negative, so negating it gives the digit.
        // For -123, -123 % 10 is -3, giving 3, and v becomes -12.
        const int digito = static_cast<int>(-(v % 10));
        buffer[--pos] = static_cast<char16_t>(u'0' + digito);
        v /= 10;
    } while (v != 0);
    if (negativo) {
        buffer[--pos] = u'-';
    }
    return pos;
}

// The view stays valid only while `buffer` lives.
std::u16string_view TextoDecimal(Int128 valor, std::array<char16_t, 48>& buffer) {
    const std::size_t inicio = EscreveDecimal(valor, buffer);
    return {buffer.data() + inicio, buffer.size() - inicio};
}

// Currency holds ten-thousandths. With 18 decimals, the largest int64 times 10^18 is about 9.2e36,
// which still fits an int128. A negative count leaves m at 1, so it acts like 0 decimals.
Int128 Escala(Currency valor, int decimais) {
    if (decimais > 18) {
        throw std::invalid_argument("FormatarValor: casas decimais demais");
    }
    Int128 m = 1;
    for (int i = 0; i < decimais; ++i) {
        m *= 10;
    }
    // C++ division truncates toward zero, as the cut requires.
    return static_cast<Int128>(valor.Valor) * m / 10000;
}

} // namespace

void AcrescentaDireita(std::u16string& linha, std::u16string_view texto, int largura,
                       char16_t preenchimento) {
    const auto tamanho = static_cast<std::int64_t>(texto.size());
    // A text longer than a positive width keeps its first characters: "12345" at width 3 gives
    // "123". A text exactly as wide as the field is appended as is.
    if (largura >= 1 && largura < tamanho) {
        linha.append(texto.substr(0, static_cast<std::size_t>(largura)));
        return;
    }
    linha.append(texto);
    if (largura > tamanho) {
        linha.append(static_cast<std::size_t>(largura - tamanho), preenchimento);
    }
}

void AcrescentaEsquerda(std::u16string& linha, std::u16string_view texto, int largura,
                        char16_t preenchimento) {
    const auto tamanho = static_cast<std::int64_t>(texto.size());
    // The cut keeps the most significant digits: 123456 at width 4 gives "1234". A shorter text is
    // filled on its left, so 42 at width 5 with '0' gives "00042".
    if (largura >= 1 && largura < tamanho) {
        linha.append(texto.substr(0, static_cast<std::size_t>(largura)));
        return;
    }
    if (largura > tamanho) {
        linha.append(static_cast<std::size_t>(largura - tamanho), preenchimento);
    }
    linha.append(texto);
}

void AcrescentaInteiro(std::u16string& linha, std::int64_t valor, int largura,
                       char16_t preenchimento) {
    std::array<char16_t, 48> buffer{};
    // The view into the local buffer is appended before the buffer goes out of scope.
    AcrescentaEsquerda(linha, TextoDecimal(valor, buffer), largura, preenchimento);
}

void AcrescentaValor(std::u16string& linha, Currency valor, int largura, int decimais,
                     char16_t preenchimento) {
    std::array<char16_t, 48> buffer{};
    AcrescentaEsquerda(linha, TextoDecimal(Escala(valor, decimais), buffer), largura,
                       preenchimento);
}

std::u16string CompletaDireita(std::u16string_view texto, int largura, char16_t preenchimento) {
    std::u16string r;
    AcrescentaDireita(r, texto, largura, preenchimento);
    return r;
}

std::u16string CompletaEsquerda(std::u16string_view texto, int largura, char16_t preenchimento) {
    std::u16string r;
    AcrescentaEsquerda(r, texto, largura, preenchimento);
    return r;
}

std::u16string FormatarInteiro(std::int64_t valor, int largura, char16_t preenchimento) {
    std::u16string r;
    AcrescentaInteiro(r, valor, largura, preenchimento);
    return r;
}

std::u16string FormatarValor(Currency valor, int largura, int decimais, char16_t preenchimento) {
    std::u16string r;
    AcrescentaValor(r, valor, largura, decimais, preenchimento);
    return r;
}

std::u16string_view TextoInteiro(std::int64_t valor, BufferNumero& buffer) {
    return TextoDecimal(valor, buffer);
}

std::u16string_view TextoValor(Currency valor, int decimais, BufferNumero& buffer) {
    return TextoDecimal(Escala(valor, decimais), buffer);
}

std::u16string InteiroParaTexto(std::int64_t valor) {
    std::array<char16_t, 48> buffer{};
    return std::u16string(TextoDecimal(valor, buffer));
}

std::u16string MensagemGerandoProduto(std::int32_t codigo, std::u16string_view descricao) {
    std::u16string r = u"Gerando produto ";
    // The sign comes before the zero padding, so -42 gives "Gerando produto -000042". The value is
    // widened to 64 bits before std::abs so that the most negative int32 does not overflow.
    if (codigo < 0) {
        r += u'-';
    }
    // %6.6d: at least six digits, the sign before them.
    const std::u16string digitos = InteiroParaTexto(std::abs(static_cast<std::int64_t>(codigo)));
    if (digitos.size() < 6) {
        r.append(6 - digitos.size(), u'0');
    }
    r += digitos;
    r += u' ';
    r.append(descricao);
    return r;
}

Currency MoedaDeReal(double valor) {
    // NaN becomes zero money.
    if (std::isnan(valor)) {
        return Currency{};
    }
    if (auto m = Currency::DeDouble(valor)) {
        return *m;
    }
    // When DeDouble gives no value, the sign picks an int64 extreme; +infinity gives the maximum.
    return Currency{valor > 0 ? std::numeric_limits<std::int64_t>::max()
                              : std::numeric_limits<std::int64_t>::min()};
}

std::u16string CodigoUndPorcao(TZADeCargaBalNutriUndPorcao v) {
    return std::u16string(CodigoDe(codigos::UndPorcao, static_cast<int>(v)));
}
std::u16string CodigoUndPorcao429(TZADECargaBalNutriUndPorcao429 v) {
    return std::u16string(CodigoDe(codigos::UndPorcao429, static_cast<int>(v)));
}
std::u16string CodigoPartDecimal(TZADeCargaBalNutriPartdecimal v) {
    return std::u16string(CodigoDe(codigos::PartDecimal, static_cast<int>(v)));
}
std::u16string CodigoPartDecimal429(TZADeCargaBalNutriPartdecimal429 v) {
    return std::u16string(CodigoDe(codigos::PartDecimal429, static_cast<int>(v)));
}
std::u16string CodigoMedCaseira(TZADeCargaBalNutriMedCaseira v) {
    return std::u16string(CodigoDe(codigos::MedCaseira, static_cast<int>(v)));
}
std::u16string CodigoMedCaseira429(TZADeCargaBalNutriMedCaseira429 v) {
    return std::u16string(CodigoDe(codigos::MedCaseira429, static_cast<int>(v)));
}
std::u16string CodigoTipoVenda(TZADeCargaBalTipoVenda v) {
    return std::u16string(CodigoDe(codigos::TipoVenda, static_cast<int>(v)));
}
std::u16string LetraTipoVenda(TZADeCargaBalTipoVenda v) {
    return std::u16string(CodigoDe(codigos::LetraTipoVenda, static_cast<int>(v)));
}

std::u16string CodigoBooleano(bool v, char16_t preenchimento) {
    return CompletaEsquerda(v ? u"1" : u"0", 1, preenchimento);
}

std::u16string Utf16(std::string_view utf8) {
    // No UTF-8 input yields more UTF-16 units than it has bytes, so the buffer of `utf8.size()`
    // units is large enough.
    std::u16string r(utf8.size(), u'\0');
    int32_t tamanho = 0;
    UErrorCode erro = U_ZERO_ERROR;
    u_strFromUTF8WithSub(r.data(), static_cast<int32_t>(r.size()), &tamanho, utf8.data(),
                         static_cast<int32_t>(utf8.size()), 0xFFFD, nullptr, &erro);
    // On any ICU failure the result is an empty string, not a partial one.
    if (U_FAILURE(erro)) {
        return {};
    }
    r.resize(static_cast<std::size_t>(tamanho));
    return r;
}

std::string Utf8(std::u16string_view utf16) {
    // One UTF-16 unit needs at most three UTF-8 bytes, and a surrogate pair needs four for two
    // units.
    std::string r(utf16.size() * 3, '\0');
    int32_t tamanho = 0;
    UErrorCode erro = U_ZERO_ERROR;
    u_strToUTF8WithSub(r.data(), static_cast<int32_t>(r.size()), &tamanho, utf16.data(),
                       static_cast<int32_t>(utf16.size()), 0xFFFD, nullptr, &erro);
    if (U_FAILURE(erro)) {
        return {};
    }
    r.resize(static_cast<std::size_t>(tamanho));
    return r;
}

std::string TextoMoeda(Currency valor) {
    const bool negativo = valor.Valor < 0;
    // Unsigned negation keeps the most negative value exact.
    const std::uint64_t m = negativo ? 0 - static_cast<std::uint64_t>(valor.Valor)
                                     : static_cast<std::uint64_t>(valor.Valor);
    // Adding 10000 and dropping the leading '1' gives four fraction digits with leading zeros.
    // Trailing zeros are then trimmed to no fewer than two. 399000 gives "9000", then "90", so the
    // result is "39.90". -190 gives "0190", then "019", so the result is "-0.019".
    std::string fracao = std::to_string(10000 + m % 10000).substr(1);
    while (fracao.size() > 2 && fracao.back() == '0') {
        fracao.pop_back();
    }
    return (negativo ? "-" : "") + std::to_string(m / 10000) + "." + fracao;
}

} // namespace cargabal
