#include "cargabal/MesmoConteudo.hpp"

#include "comum/Descritor.hpp"

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cargabal {

namespace {

using comum::Descritor;

// Reads up to `tamanho` bytes; fewer only at the end of the file. -1 on error.
ssize_t LeTudo(int fd, char* destino, std::size_t tamanho) {
    std::size_t lidos = 0;
    while (lidos < tamanho) {
        const ssize_t n = ::read(fd, destino + lidos, tamanho - lidos);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return -1;
        }
        if (n == 0) {
            break;
        }
        lidos += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(lidos);
}

} // namespace

bool MesmoConteudo(const std::string& caminho, std::string_view conteudo) {
    // O_NONBLOCK: a FIFO under the load file's name must not hang the export.
    const Descritor arquivo(::open(caminho.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    struct stat estado {};
    if (arquivo.Fd() < 0 || ::fstat(arquivo.Fd(), &estado) != 0 || !S_ISREG(estado.st_mode) ||
        static_cast<std::size_t>(estado.st_size) != conteudo.size()) {
        return false;
    }
    std::array<char, 65536> bloco{};
    std::size_t posicao = 0;
    for (;;) {
        const ssize_t n = LeTudo(arquivo.Fd(), bloco.data(), bloco.size());
        if (n < 0) {
            return false;
        }
        const auto lidos = static_cast<std::size_t>(n);
        // The file may have grown since fstat: more bytes than expected differ.
        if (lidos > conteudo.size() - posicao ||
            std::memcmp(bloco.data(), conteudo.data() + posicao, lidos) != 0) {
            return false;
        }
        posicao += lidos;
        if (lidos < bloco.size()) {
            return posicao == conteudo.size();
        }
    }
}

} // namespace cargabal
