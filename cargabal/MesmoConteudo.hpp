// Whether a load file on disk already holds the bytes about to be saved, so
// that a folder watched by the scale's software sees only real changes.
#pragma once

#include <string>
#include <string_view>

namespace cargabal {

// true when `caminho` is a regular file whose bytes are exactly `conteudo`.
// Any doubt (missing, unreadable, not a regular file, a read error) answers
// false: the caller then writes, and the write reports what is wrong. Never
// blocks on a FIFO or a device standing where a load file should be.
bool MesmoConteudo(const std::string& caminho, std::string_view conteudo);

} // namespace cargabal
