// An open-addressing index (linear probing, a power-of-two number of slots)
// of members kept elsewhere and found by their position there: the line
// lists and the set of written codes share it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace cargabal {

struct EntradaIndice {
    static constexpr std::uint32_t Livre = UINT32_MAX;
    std::uint32_t Hash = 0;
    std::uint32_t Posicao = Livre; // where the member is kept
};

// The slot of the first entry from `hash`'s home whose member `igual`
// accepts, or of the free slot where such a member would go.
template <typename Igual>
std::size_t SondaIndice(const std::vector<EntradaIndice>& tabela, std::uint32_t hash, Igual igual) {
    const std::size_t mascara = tabela.size() - 1;
    for (std::size_t slot = hash & mascara;; slot = (slot + 1) & mascara) {
        const EntradaIndice& e = tabela[slot];
        if (e.Posicao == EntradaIndice::Livre || (e.Hash == hash && igual(e.Posicao))) {
            return slot;
        }
    }
}

// `tabela` with `tamanho` slots (a power of two above its number of
// entries), every entry placed anew.
inline void RedimensionaIndice(std::vector<EntradaIndice>& tabela, std::size_t tamanho) {
    std::vector<EntradaIndice> antiga(tamanho);
    antiga.swap(tabela);
    const std::size_t mascara = tabela.size() - 1;
    for (const EntradaIndice& e : antiga) {
        if (e.Posicao == EntradaIndice::Livre) {
            continue;
        }
        std::size_t slot = e.Hash & mascara;
        while (tabela[slot].Posicao != EntradaIndice::Livre) {
            slot = (slot + 1) & mascara;
        }
        tabela[slot] = e;
    }
}

} // namespace cargabal
