/*
 * Writes to standard output with write(2) after flushing std::cout, so text already queued there
 * comes first and a failure comes back as an errno value instead of being lost.
 */
#include "cli/Saida.hpp"

#include "comum/ErroSistema.hpp"

#include <cerrno>
#include <iostream>
#include <unistd.h>

namespace cli {

int EscreveNaSaida(std::string_view texto) {
    std::cout.flush();
    if (!std::cout) {
        return errno != 0 ? errno : EIO;
    }
    while (!texto.empty()) {
        const ssize_t n = ::write(STDOUT_FILENO, texto.data(), texto.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // A return of 0 is taken as EIO, so the loop cannot spin without progress.
        if (n <= 0) {
            return n < 0 ? errno : EIO;
        }
        texto.remove_prefix(static_cast<std::size_t>(n));
    }
    return 0;
}

void AvisaFalhaNaSaida(int erro, std::string_view depois) {
    std::cerr << "Não foi possível escrever na saída padrão: " << comum::DescricaoErroSistema(erro)
              << '.';
    if (!depois.empty()) {
        std::cerr << ' ' << depois;
    }
    std::cerr << '\n';
}

} // namespace cli
