// The lines of a load file as read back from its bytes, and the problems found
// on the way, in the `ARQUIVO:LINHA:COLUNA: mensagem` form editors jump to.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace cargabal {

// One problem of a load: where it is and what is wrong. Linha and Coluna count
// from 1; 0 means the problem concerns the whole file (or folder).
struct Diagnostico {
    std::string Arquivo;
    std::size_t Linha = 0;
    std::size_t Coluna = 0;
    std::string Mensagem;

    // "ARQUIVO:LINHA:COLUNA: mensagem", or "ARQUIVO: mensagem" without a place.
    std::string Texto() const;
};

// One line of a load file without its CR LF, decoded from Windows-1252.
struct LinhaLida {
    std::size_t Numero = 0; // counting from 1
    std::u16string Texto;
    // The line had a fault of its own (no CR LF, a stray control character,
    // a byte outside the code page); its problem is already reported.
    bool ComProblema = false;
};

// Which control characters a model's records hold inside a line: Urano frames
// its records with a kind character (LF, VT, FF, DLE) in column 1, STX and ETX.
struct RegrasLinhas {
    bool ControlesUrano = false;
};

struct LinhasLidas {
    std::vector<LinhaLida> Linhas;
    // At most one a line, in line order.
    std::vector<Diagnostico> Problemas;
    // The file is empty or binary: no line was taken from it.
    bool Ilegivel = false;
};

// Splits the bytes of a load file into lines. Every line must end in CR LF, the
// last one included; a bare LF also ends a line (so numbers match what an
// editor shows) but is reported, except Urano's record kind in column 1.
LinhasLidas DivideLinhas(const std::string& arquivo, std::string_view bytes,
                         const RegrasLinhas& regras = {});

// Windows-1252 byte to UTF-16, as the load files were written.
char16_t DeWindows1252(unsigned char byte);

} // namespace cargabal
