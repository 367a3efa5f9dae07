/*
 * Brings UTF-16 text within the characters that Windows-1252 can encode. Code units that Controle
 * flags become spaces, and other units outside the page become '?', each counted in TrocasPagina.
 * NaPaginaDeCodigo works on a copy and reports the counts only when given a pointer.
 */
#include "cargabal/PaginaDeCodigo.hpp"

#include <algorithm>
#include <array>

namespace cargabal {

namespace {

// The characters that Windows-1252 puts at bytes 0x80–0x9F, sorted.
constexpr std::array<char16_t, 27> kAcimaDeLatin1 = {
    0x0152, 0x0153, 0x0160, 0x0161, 0x0178, 0x017D, 0x017E, 0x0192, 0x02C6,
    0x02DC, 0x2013, 0x2014, 0x2018, 0x2019, 0x201A, 0x201C, 0x201D, 0x201E,
    0x2020, 0x2021, 0x2022, 0x2026, 0x2030, 0x2039, 0x203A, 0x20AC, 0x2122};

static_assert(std::is_sorted(kAcimaDeLatin1.begin(), kAcimaDeLatin1.end()));

char16_t Troca(char16_t c, TrocasPagina& trocas) {
    if (Controle(c)) {
        ++trocas.Controles;
        return u' ';
    }
    if (!NaPagina(c)) {
        ++trocas.Caracteres;
        return u'?';
    }
    return c;
}

} // namespace

bool NaPagina(char16_t c) {
    if (Controle(c)) {
        return false;
    }
    // Below 0x100, every unit that Controle accepts is on the page. Above it, only the 27 sorted
    // entries are, for example 0x20AC.
    if (c <= 0xFF) {
        return true;
    }
    return std::binary_search(kAcimaDeLatin1.begin(), kAcimaDeLatin1.end(), c);
}

TrocasPagina TrazParaPagina(std::u16string& texto) {
    TrocasPagina trocas;
    for (char16_t& c : texto) {
        // Units from 0x20 to 0x7E are left untouched without a call. Every other unit goes through
        // Troca, which may keep it, replace it with a space or replace it with '?'.
        if (c < 0x20 || c >= 0x7F) {
            c = Troca(c, trocas);
        }
    }
    return trocas;
}

std::u16string NaPaginaDeCodigo(std::u16string_view texto, TrocasPagina* trocas) {
    std::u16string resultado(texto);
    const TrocasPagina feitas = TrazParaPagina(resultado);
    if (trocas != nullptr) {
        *trocas = feitas;
    }
    return resultado;
}

} // namespace cargabal
