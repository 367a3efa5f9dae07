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
// From this size on the block asks for huge pages: a large load then takes
// one page fault per 2 MiB instead of one per 4 KiB.
constexpr std::size_t BlocoGrande = std::size_t{2} << 20;

std::size_t ArredondaPagina(std::size_t n) {
    static const auto pagina = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    return (n + pagina - 1) / pagina * pagina;
}

void PedePaginasGrandes(char* dados, std::size_t tamanho) {
    if (tamanho >= BlocoGrande) {
        ::madvise(dados, tamanho, MADV_HUGEPAGE); // only advice: a refusal changes nothing
    }
}

} // namespace

BlocoBytes::BlocoBytes(const BlocoBytes& outro) {
    Reserva(outro.FTamanho);
    Acrescenta(outro.Vista());
}

BlocoBytes::BlocoBytes(BlocoBytes&& outro) noexcept
    : FDados(std::exchange(outro.FDados, nullptr)), FTamanho(std::exchange(outro.FTamanho, 0)),
      FCapacidade(std::exchange(outro.FCapacidade, 0)) {}

BlocoBytes& BlocoBytes::operator=(BlocoBytes outro) noexcept {
    std::swap(FDados, outro.FDados);
    std::swap(FTamanho, outro.FTamanho);
    std::swap(FCapacidade, outro.FCapacidade);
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
    PedePaginasGrandes(FDados, FCapacidade);
}

void BlocoBytes::Acrescenta(std::string_view bytes) {
    if (bytes.empty()) {
        return;
    }
    Reserva(FTamanho + bytes.size());
    std::memcpy(FDados + FTamanho, bytes.data(), bytes.size());
    FTamanho += bytes.size();
}

} // namespace cargabal
