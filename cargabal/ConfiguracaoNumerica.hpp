// The regional number settings that the price texts of some layouts follow.
#pragma once

namespace cargabal {

// Decimal and thousands separators of the regional number settings, which
// the Urano price texts follow.
struct ConfiguracaoNumerica {
    char16_t SeparadorDecimal = u'.';
    char16_t SeparadorMilhar = u','; // u'\0': the locale groups with nothing

    // Read from the process locale (LC_NUMERIC) without changing it.
    static ConfiguracaoNumerica DoLocale();
};

} // namespace cargabal
