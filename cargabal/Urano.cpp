// Urano load: "PRODUTOS.TXT" made of framed records (kind, STX, fields, sum,
// ETX), plus the pieces that Urano S reuses.
#include "cargabal/Urano.hpp"

#include "cargabal/Escritas.hpp"
#include "cargabal/Formatacao.hpp"
#include "cargabal/LeituraCampos.hpp"
#include "cargabal/LeituraLinhas.hpp"
#include "cargabal/Modelos.hpp"
#include "cargabal/ZADeCargaBal.hpp"

#include <algorithm>
#include <array>

namespace cargabal {

namespace {

// Absolute value of a signed amount as an unsigned number, so the rounding below can divide and
// take remainders with no sign cases: -123450 gives 123450.
std::uint64_t Magnitude(std::int64_t v) {
    // Unsigned negation keeps the most negative value exact.
    return v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
}

} // namespace

// Adds each code unit as a number from 0 to 65535 into an unsigned 32-bit total, where wrapping is
// defined, then reinterprets the bits as signed: "AB" gives 65 + 66 = 131.
std::int32_t SomaCaracteres(std::u16string_view texto) {
    std::uint32_t soma = 0;
    for (const char16_t c : texto) {
        soma += static_cast<std::uint16_t>(c);
    }
    return static_cast<std::int32_t>(soma);
}

std::int32_t SomaCaracteres(std::string_view bytes) {
    // Only 0x80–0x9F stand for characters other than their own number, and
    // they are rare: the plain sum runs as vector instructions, and they are
    // put right afterwards.
    std::uint32_t soma = 0;
    std::uint32_t outros = 0; // counted, not flagged: a bool keeps the loop scalar
    for (const char b : bytes) {
        const auto byte = static_cast<unsigned char>(b);
        soma += byte;
        // Subtracting 0x80 in unsigned char wraps every byte below 0x80 up to 0x80 or more, so the
        // test is true just for 0x80 to 0x9F: 0x85 gives 0x05 and counts, 0x41 gives 0xC1 and does
        // not.
        outros += static_cast<unsigned char>(byte - 0x80) < 0x20 ? 1u : 0u;
    }
    // The second pass runs only when such bytes were seen, and it leaves every other byte alone.
    if (outros > 0) {
        for (const char b : bytes) {
            const auto byte = static_cast<unsigned char>(b);
            if (byte >= 0x80 && byte <= 0x9F) {
                // Replaces the byte's own value, already in the sum, with the character's number;
                // unsigned wrapping keeps the difference right in either direction. For 0x80 this
                // adds 8364 - 128 = 8236.
                soma += static_cast<std::uint32_t>(DeWindows1252(byte)) - byte;
            }
        }
    }
    return static_cast<std::int32_t>(soma);
}

namespace urano {

// Builds the hex digits from the lowest nibble leftwards into an 8-slot buffer, which is enough
// for all 32 bits; the do-while makes a zero sum give one digit. A sum of 499 gives "1F3", then
// one padding zero: "01F3". A negative sum, read as unsigned, gives eight digits.
void AcrescentaSoma(std::u16string& linha, std::int32_t soma, bool maiusculas) {
    const char16_t* const digitos = maiusculas ? u"0123456789ABCDEF" : u"0123456789abcdef";
    std::array<char16_t, 8> buffer{};
    std::size_t inicio = buffer.size();
    auto v = static_cast<std::uint32_t>(soma);
    do {
        buffer[--inicio] = digitos[v & 0xFu];
        v >>= 4;
    } while (v != 0);
    const std::size_t tamanho = buffer.size() - inicio;
    if (tamanho < 4) {
        linha.append(4 - tamanho, u'0');
    }
    linha.append(buffer.data() + inicio, tamanho);
}

// Valor divided by 100 gives cents, so its two lowest digits decide the rounding. 123450 gives
// 1234 cents with remainder 50, and 1234 is even, so it stays 12.34; 123550 gives 1235, which is
// odd, so it becomes 1236. The sign is flagged only when the cents are non-zero, so -40 becomes 0
// cents, not negative.
Centavos ParaCentavosMetadeParaPar(Currency valor) {
    const std::uint64_t m = Magnitude(valor.Valor);
    std::uint64_t q = m / 100;
    const std::uint64_t resto = m % 100;
    if (resto > 50 || (resto == 50 && (q & 1u) != 0)) {
        ++q;
    }
    return {q, valor.Valor < 0 && q != 0};
}

// Any remainder of 50 or more raises the magnitude, so a half goes away from zero for both signs:
// 123450 gives 1235 cents, and -123450 gives 1235 flagged negative.
Centavos ParaCentavosMetadeLongeDoZero(Currency valor) {
    const std::uint64_t m = Magnitude(valor.Valor);
    const std::uint64_t q = m / 100 + (m % 100 >= 50 ? 1 : 0);
    return {q, valor.Valor < 0 && q != 0};
}

// Writes the whole part right to left from the end of the buffer, then appends the sign, that
// part, the decimal separator and the two cent digits. Quantidade 123456789 with minimum 1, milhar
// '.' and decimal ',' gives "1.234.567,89".
void AcrescentaCentavos(std::u16string& linha, Centavos c, int digitosMinimos, char16_t milhar,
                        char16_t decimal) {
    // 2^63 cents has 17 whole digits: 20 digits and their separators fit.
    std::array<char16_t, 28> buffer{};
    // The cap keeps the worst case at 20 digits plus 6 separators, inside the 28 slots.
    digitosMinimos = std::min(digitosMinimos, 20);
    std::size_t inicio = buffer.size();
    std::uint64_t inteiro = c.Quantidade / 100;
    int digitos = 0;
    // Stops once the value is used up and the minimum is met. Padding zeros are written as digits
    // and grouped like them, and a zero whole part with a minimum of 0 writes no digits.
    while (inteiro != 0 || digitos < digitosMinimos) {
        if (digitos > 0 && digitos % 3 == 0 && milhar != u'\0') {
            buffer[--inicio] = milhar;
        }
        buffer[--inicio] = static_cast<char16_t>(u'0' + inteiro % 10);
        inteiro /= 10;
        ++digitos;
    }
    // The sign is appended before the padded digits, giving "-000012.34" rather than zeros ahead
    // of the minus.
    if (c.Negativo) {
        linha += u'-';
    }
    linha.append(buffer.data() + inicio, buffer.size() - inicio);
    linha += decimal;
    const auto fracao = static_cast<unsigned>(c.Quantidade % 100);
    linha += static_cast<char16_t>(u'0' + fracao / 10);
    linha += static_cast<char16_t>(u'0' + fracao % 10);
}

// Six-digit minimum, no grouping, half to even: Valor 123450 gives 1234 cents, written "000012.34"
// with a point separator.
void AcrescentaPreco(std::u16string& linha, Currency valor, char16_t separadorDecimal) {
    AcrescentaCentavos(linha, ParaCentavosMetadeParaPar(valor), 6, u'\0', separadorDecimal);
}

} // namespace urano

namespace {

using namespace campo;

// Tags the scratch text as a text-typed field value for the record writer.
ValorCampo ComoTexto(std::u16string& rascunho) {
    ValorCampo v;
    v.Tipo = ValorCampo::Tipo::Texto;
    v.Texto = rascunho;
    return v;
}

ValorCampo Preco(const Contexto& c, std::u16string& rascunho) {
    // The scratch buffer is cleared because the helper appends to it.
    rascunho.clear();
    urano::AcrescentaPreco(rascunho, c.Item.ValorVenda, c.Numeros.SeparadorDecimal);
    return ComoTexto(rascunho);
}

// The sum covers everything before it, the kind character and STX included.
ValorCampo SomaDoRegistro(const Contexto& c, std::u16string& rascunho) {
    rascunho.clear();
    // Uppercase hex of at least four digits, summed over the line built so far.
    urano::AcrescentaSoma(rascunho, SomaCaracteres(c.LinhaAteAqui()), true);
    return ComoTexto(rascunho);
}

// Kind, STX, then code (5), sale type, name (20), price, shelf life (4), "D".
constexpr auto Cabecalho(std::string_view nomeTipo, std::u16string_view tipo) {
    // Columns 1 to 42, shared by every Urano record; only the kind character and its name change
    // between records.
    return std::to_array<Campo>({
        Constante(1, nomeTipo, tipo),
        Constante(2, "STX", u"\x02"),
        Inteiro(3, 5, "Codigo"),
        Codigo(8, 1, "Tipo", codigos::LetraTipoVenda),
        Texto(9, 20, "Descricao"),
        Decodificado(
            Estende(Calculado(29, 9, "ValorVenda", FormatoCampo::Texto, AlinhamentoCampo::Direita,
                              u'0', Preco,
                              "ValorVenda como \"000000.00\" (separador decimal regional, no Urano "
                              "S sempre ponto; meio centavo vai ao par; sem corte)")),
            decodifica::PrecoUrano),
        Inteiro(38, 4, "Validade"),
        Constante(42, "TipoValidade", u"D"),
    });
}

constexpr auto Fecho(int inicio) {
    // Four sum columns start at `inicio`, then ETX sits at inicio + 4, which is therefore the
    // record width: Fecho(43) ends at column 47.
    return std::to_array<Campo>({
        Decodificado(Estende(Calculado(inicio, 4, "Soma", FormatoCampo::Texto,
                                       AlinhamentoCampo::Direita, u'0', SomaDoRegistro,
                                       "soma dos caracteres anteriores do registro, "
                                       "hexadecimal maiúsculo")),
                     decodifica::Soma),
        Constante(inicio + 4, "ETX", u"\x03"),
    });
}

// Width of the blank block of the nutrition record, which the recipe record
// repeats when no nutrition record precedes it.
constexpr int BrancosNutricionais = 209;

constexpr auto CamposProduto = Junta(Cabecalho("LF", u"\x0A"), Fecho(43));
// 43 + 209 = 252 puts the sum at 252 and ETX at 256.
constexpr auto CamposNutricional = Junta(
    Cabecalho("VT", u"\x0B"),
    std::to_array<Campo>({Preenche(43, BrancosNutricionais, "Nutricional", u' ')}), Fecho(252));
// 43 + 615 = 658 puts the sum at 658, closing at 662.
constexpr auto CamposReceita =
    Junta(Cabecalho("FF", u"\x0C"),
          std::to_array<Campo>({Texto(43, 615, "InformacaoExtra.Receita")}), Fecho(658));
// The nutrition blanks come first, at 43, so the recipe starts at 252, the sum at 252 + 615 = 867,
// and ETX at 871.
constexpr auto CamposReceitaSemNutricional =
    Junta(Cabecalho("FF", u"\x0C"),
          std::to_array<Campo>({Preenche(43, BrancosNutricionais, "Nutricional", u' '),
                                Texto(252, 615, "InformacaoExtra.Receita")}),
          Fecho(867));

constexpr int Itens = static_cast<int>(TipoLista::Itens);
// For each product the product record is always written, then the nutrition record when the
// quantity is above 0. Then, when a recipe is present, exactly one of the two recipe records
// follows, since their conditions exclude each other.
constexpr auto Passos = std::to_array<Passo>({
    {Itens, &RegistroProdutoUrano},
    {Itens, &RegistroNutricionalUrano, urano::TemNutricional, ModoPasso::Acrescenta,
     urano::GaranteNutricional},
    {Itens, &RegistroReceitaUrano, urano::ReceitaComNutricional, ModoPasso::Acrescenta,
     urano::GaranteNutricional},
    {Itens, &RegistroReceitaUranoSemNutricional, urano::ReceitaSemNutricional},
});

} // namespace

// A negative price or one of a million or more lengthens these records.
constexpr Registro RegistroProdutoUrano{"produto", 47, true, CamposProduto};
// Widths match where each Fecho puts ETX: 256, 662 and 871.
constexpr Registro RegistroNutricionalUrano{"nutricional", 256, true, CamposNutricional};
constexpr Registro RegistroReceitaUrano{"receita", 662, true, CamposReceita};
constexpr Registro RegistroReceitaUranoSemNutricional{"receita-sem-nutricional", 871, true,
                                                      CamposReceitaSemNutricional};
constexpr PlanoEscrita PlanoUrano{InformacaoPlano::Nenhuma, Passos};

// Only the item list is passed, and no variant is given.
void TZADeCargaBal::GerarUrano(ListaLinhas* Itens) {
    Escreve(Escritor::Urano, std::nullopt, {Itens});
}

} // namespace cargabal
