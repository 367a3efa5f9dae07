// A set of short byte strings (the codes a load has written), held in one
// block with a flat open-addressing table: no allocation per member, so a
// load of a hundred thousand products costs a few bytes each.
#pragma once

#include "cargabal/BlocoBytes.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace cargabal {

class ConjuntoBytes {
public:
    // true when `bytes` was not in the set (and now is).
    bool Insere(std::string_view bytes);
    std::size_t Tamanho() const { return FQuantidade; }

private:
    static constexpr std::uint32_t Vazia = UINT32_MAX;
    struct Entrada {
        std::uint32_t Hash = 0;
        std::uint32_t Inicio = Vazia; // of the member's length in FBytes
    };

    std::string_view Membro(std::uint32_t inicio) const;
    void Cresce();

    // Every member, one after the other, each after its length (one byte,
    // or 0xFF and four bytes for a long one).
    BlocoBytes FBytes;
    std::vector<Entrada> FTabela;
    std::size_t FQuantidade = 0;
};

} // namespace cargabal
