// The rule that brings a text into the scales' code page (Windows-1252)
// before it is formatted, so that widths, cuts and Urano's sums all work on
// what the file will hold.
#pragma once

#include <string>
#include <string_view>

namespace cargabal {

// What NaPaginaDeCodigo did to a text.
struct TrocasPagina {
    int Controles = 0;  // control characters written as a blank
    int Caracteres = 0; // UTF-16 units the code page lacks, written as "?"
    bool Nenhuma() const { return Controles == 0 && Caracteres == 0; }
};

// True for U+0000–U+001F and U+007F–U+009F: they would split records or break
// Urano's framing.
constexpr bool Controle(char16_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

// True when Windows-1252 holds `c` as a printable character.
bool NaPagina(char16_t c);

// A control character becomes one blank and every other unit the code page
// lacks one "?" (a character beyond the basic plane, two units, gives "??"),
// so each unit keeps its column.
std::u16string NaPaginaDeCodigo(std::u16string_view texto, TrocasPagina* trocas = nullptr);

// Same, in place; returns what was replaced.
TrocasPagina TrazParaPagina(std::u16string& texto);

} // namespace cargabal
