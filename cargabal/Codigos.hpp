// The code tables of the load layouts: the text that each enumeration value
// takes in a file, indexed by the value's ordinal.
#pragma once

#include <array>
#include <span>
#include <string_view>

namespace cargabal {

using TabelaCodigos = std::span<const std::u16string_view>;

namespace codigos {

// Ordinals as one digit and as two digits, for the tables that are just that.
inline constexpr std::array<std::u16string_view, 6> UmDigito = {u"0", u"1", u"2", u"3", u"4", u"5"};
inline constexpr std::array<std::u16string_view, 29> DoisDigitos = {
    u"00", u"01", u"02", u"03", u"04", u"05", u"06", u"07", u"08", u"09",
    u"10", u"11", u"12", u"13", u"14", u"15", u"16", u"17", u"18", u"19",
    u"20", u"21", u"22", u"23", u"24", u"25", u"26", u"27", u"28"};

// TZADeCargaBalTipoVenda: tpvPeso, tpvUnidade, tpvEAN13, tpvEAN13Und. An
// EAN-13 label is weighed (tpvEAN13) or sold by unit (tpvEAN13Und).
inline constexpr std::array<std::u16string_view, 4> TipoVenda = {u"0", u"1", u"2", u"5"};
inline constexpr std::array<std::u16string_view, 4> LetraTipoVenda = {u"P", u"U", u"P", u"U"};
inline constexpr std::array<std::u16string_view, 4> TipoVendaURF32 = {u"0", u"6", u"0", u"6"};
inline constexpr std::array<std::u16string_view, 4> TipoVendaRamuza = {u"0", u"1", u"0", u"1"};
// TZADeCargaBalTipoValidade: days, months.
inline constexpr std::array<std::u16string_view, 2> LetraTipoValidade = {u"D", u"M"};

inline constexpr TabelaCodigos UndPorcao{UmDigito.data(), 3};
inline constexpr TabelaCodigos UndPorcao429{UmDigito.data(), 2};
inline constexpr TabelaCodigos PartDecimal{UmDigito.data(), 6};
inline constexpr TabelaCodigos PartDecimal429{UmDigito.data(), 6};
inline constexpr TabelaCodigos MedCaseira{DoisDigitos.data(), 27};
inline constexpr TabelaCodigos MedCaseira429{DoisDigitos.data(), 29};

} // namespace codigos

// The code of `ordinal` in `tabela`; the first code for a value outside it.
constexpr std::u16string_view CodigoDe(TabelaCodigos tabela, int ordinal) {
    const auto i = static_cast<std::size_t>(ordinal);
    return ordinal >= 0 && i < tabela.size() ? tabela[i] : tabela.front();
}

} // namespace cargabal
