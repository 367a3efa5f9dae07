// A set of short byte strings (the codes a load has written). Codes of
// digits, the usual kind, are bits in a map by their value; others are held
// in one block with a flat open-addressing table. No allocation per member:
// a load of a hundred thousand products costs a few bytes each at most.
#pragma once

#include "cargabal/BlocoBytes.hpp"
#include "cargabal/IndiceAberto.hpp"

#include <array>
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
    // Up to this many digits a code can be a bit in the map of its length.
    static constexpr std::size_t DigitosNoMapa = 9;

    bool InsereNoMapa(std::size_t digitos, std::uint32_t valor);
    bool InsereNaTabela(std::string_view bytes);
    std::string_view Membro(std::uint32_t inicio) const;

    // By number of digits ("7" and "007" differ): one bit per value.
    std::array<std::vector<std::uint64_t>, DigitosNoMapa + 1> FMapas;

    // Every member, one after the other, each after its length (one byte,
    // or 0xFF and four bytes for a long one).
    BlocoBytes FBytes;
    // Positions are where a member's length starts in FBytes.
    std::vector<EntradaIndice> FTabela;
    std::size_t FNaTabela = 0;
    std::size_t FQuantidade = 0;
};

} // namespace cargabal
