// Opening a file with the desktop's default program through xdg-open, which
// tells by its exit status when no program takes the file.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>

namespace atualizacao {

struct TAbertura {
    enum class TSituacao { Aberto, SemXdgOpen, Falhou } Situacao;
    // Why the file was not opened; empty when it was.
    std::string Motivo;
};

// Runs "xdg-open ARQUIVO" and waits up to `espera` for its status. A handler
// still running by then counts as opened; it is reaped in the background.
TAbertura AbreComXdgOpen(const std::filesystem::path& arquivo,
                         std::chrono::milliseconds espera = std::chrono::seconds(5));

} // namespace atualizacao
