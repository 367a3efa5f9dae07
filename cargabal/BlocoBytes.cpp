#include "cargabal/BlocoBytes.hpp"

#include <algorithm>
#include <cstring>
#include <new>
#include <sys/mman.h>
#include <unistd.h>
#include <utility>

namespace cargabal {

namespace {

// The first mapping: below it a mapping costs more than it saves, and pages
// never written take no memory.
constexpr std::size_t BlocoMinimo = std::size_t{64} << 10;
// Pages are made ready ahead of the writes, as many as are written already
// up to this much: one call instead of a page fault per 4 KiB, and at most
// this much taken and not written at the end. (Huge pages would take up to
// 2 MiB more.)
constexpr std::size_t PassoPreparo = std::size_t{256} << 10;

std::size_t ArredondaPagina(std::size_t n) {
    static const auto pagina = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    return (n + pagina - 1) / pagina * pagina;
}

} // namespace

BlocoBytes::BlocoBytes(const BlocoBytes& outro) {
    Reserva(outro.FTamanho);
    Acrescenta(outro.Vista());
}

BlocoBytes::BlocoBytes(BlocoBytes&& outro) noexcept
    : FDados(std::exchange(outro.FDados, nullptr)), FTamanho(std::exchange(outro.FTamanho, 0)),
      FCapacidade(std::exchange(outro.FCapacidade, 0)),
      FPreparado(std::exchange(outro.FPreparado, 0)) {}

BlocoBytes& BlocoBytes::operator=(BlocoBytes outro) noexcept {
    std::swap(FDados, outro.FDados);
    std::swap(FTamanho, outro.FTamanho);
    std::swap(FCapacidade, outro.FCapacidade);
    std::swap(FPreparado, outro.FPreparado);
    return *this;
}

BlocoBytes::~BlocoBytes() {
    if (FDados != nullptr) {
        ::munmap(FDados, FCapacidade);
    }
}

void BlocoBytes::Reserva(std::size_t tamanho) {
    if (tamanho <= FCapacidade) {
        return;
    }
    // Doubling costs no memory: only the pages written are ever taken.
    const std::size_t capacidade =
        ArredondaPagina(std::max({tamanho, FCapacidade * 2, BlocoMinimo}));
    void* novo = FDados == nullptr ? ::mmap(nullptr, capacidade, PROT_READ | PROT_WRITE,
                                            MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)
                                   : ::mremap(FDados, FCapacidade, capacidade, MREMAP_MAYMOVE);
    if (novo == MAP_FAILED) {
        throw std::bad_alloc();
    }
    FDados = static_cast<char*>(novo);
    FCapacidade = capacidade;
}

void BlocoBytes::Prepara(std::size_t ate) {
    const std::size_t fim =
        std::min(FCapacidade, ArredondaPagina(ate + std::min(ate, PassoPreparo)));
#ifdef MADV_POPULATE_WRITE
    // Only advice: on a kernel without it the writes fault the pages in.
    ::madvise(FDados + FPreparado, fim - FPreparado, MADV_POPULATE_WRITE);
#endif
    FPreparado = fim;
}

void BlocoBytes::Acrescenta(std::string_view bytes) {
    if (bytes.empty()) {
        return;
    }
    Reserva(FTamanho + bytes.size());
    if (FTamanho + bytes.size() > FPreparado) {
        Prepara(FTamanho + bytes.size());
    }
    std::memcpy(FDados + FTamanho, bytes.data(), bytes.size());
    FTamanho += bytes.size();
}

} // namespace cargabal
