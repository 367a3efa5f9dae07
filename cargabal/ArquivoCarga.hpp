// Turning a load file's text into Windows-1252 bytes, and the error of a load
// file that could not be written (GravacaoCarga puts the bytes on disk).
#pragma once

#include <stdexcept>
#include <string>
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

} // namespace cargabal
