// A growing block of bytes that grows without copying them: it is mapped
// memory that the kernel extends or remaps, so a large file is never held
// twice, nor copied, while it grows.
#pragma once

#include <cstddef>
#include <string_view>

namespace cargabal {

class BlocoBytes {
public:
    BlocoBytes() = default;
    BlocoBytes(const BlocoBytes& outro);
    BlocoBytes(BlocoBytes&& outro) noexcept;
    BlocoBytes& operator=(BlocoBytes outro) noexcept;
    ~BlocoBytes();

    std::size_t Tamanho() const { return FTamanho; }
    std::string_view Vista() const { return {FDados, FTamanho}; }
    void Acrescenta(std::string_view bytes);
    // Room for `tamanho` bytes in all, so that appending up to it never grows.
    void Reserva(std::size_t tamanho);

private:
    void Prepara(std::size_t ate);

    char* FDados = nullptr;
    std::size_t FTamanho = 0;
    std::size_t FCapacidade = 0; // bytes mapped
    std::size_t FPreparado = 0;  // bytes with memory behind them
};

} // namespace cargabal
