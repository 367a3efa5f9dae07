// Turning a load file's text into Windows-1252 bytes, and the error of a load
// file that could not be written (GravacaoCarga puts the bytes on disk).
#pragma once

#include "cargabal/PaginaDeCodigo.hpp"

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace cargabal {

// A file that could not be written; the message names the file and the cause.
class EArquivo : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The bytes of a load file: every line in Windows-1252 followed by CR LF. One
// "?" for every character the code page lacks (a surrogate pair is one
// character), no best-fit mappings, nothing dropped.
std::string LinhasWindows1252(const std::vector<std::u16string>& linhas);

// The same rule for a piece of a line: appends the bytes of `texto`.
void AcrescentaWindows1252(std::string& bytes, std::u16string_view texto);
// Appends the bytes of the first `quantos` units of `texto` with the code
// page rule of NaPaginaDeCodigo applied (control character: blank; a unit
// the code page lacks: "?"); adds what the rule replaced in all of `texto`
// to `trocas`.
void AcrescentaNaPagina(std::string& bytes, std::u16string_view texto, std::size_t quantos,
                        TrocasPagina& trocas);
// The byte of one character of the basic plane ("?" when the code page lacks
// it; a surrogate is "?" too).
char ByteForaDoAscii(char16_t c);
inline char ByteWindows1252(char16_t c) {
    return c < 0x80 ? static_cast<char>(c) : ByteForaDoAscii(c);
}
// Windows-1252 bytes back as the characters they stand for.
std::u16string TextoWindows1252(std::string_view bytes);

} // namespace cargabal
