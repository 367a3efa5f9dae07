// The lines of one future load file, in order, held as the file's own bytes
// (Windows-1252, each line followed by CR LF) in one buffer, with a
// case-insensitive search that answers in constant time on average.
#pragma once

#include "cargabal/BlocoBytes.hpp"
#include "cargabal/IndiceAberto.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace cargabal {

class ListaLinhas {
public:
    // Appends always; returns the new line's index. `linha` is Windows-1252
    // bytes without CR LF.
    int Add(std::string_view linha);
    // Appends only when no equal line is held (see IndexOf); true if appended.
    bool AddSeAusente(std::string_view linha);
    // Index of the first line of the same length that is equal ignoring
    // letter case (IguaisSemCaixa), or -1. The same answer as a linear search
    // from line 0.
    int IndexOf(std::string_view linha) const;
    // Puts `frente` in front of the current lines, each group in its order.
    void InsereNaFrente(const ListaLinhas& frente);

    // Building a line with no allocation: Abre gives an empty line buffer
    // (reused from line to line), the caller appends the line's bytes to it,
    // then Fecha keeps the line or FechaSeAusente keeps it only when no equal
    // line is held (dropping it otherwise). Nothing else may touch the list in
    // between; a line never closed is not part of the list.
    std::string& Abre();
    int Fecha();
    bool FechaSeAusente();

    int Count() const { return static_cast<int>(FInicios.size()); }
    bool Vazia() const { return FInicios.empty(); }
    // Line `i` without its CR LF.
    std::string_view operator[](int i) const;
    // The file: every line followed by CR LF.
    std::string_view Bytes() const { return FBytes.Vista(); }

private:
    static constexpr std::uint32_t Nenhum = EntradaIndice::Livre;

    // Appends `linha` and its CR LF; returns the new line's index.
    int Confirma(std::string_view linha);
    // Slot of the first line equal to `linha` (whose hash is `hash`), or of
    // the empty slot where it would go.
    std::size_t Procura(std::string_view linha, std::uint32_t hash) const;
    void Indexa(std::uint32_t indice) const;
    // Puts `entrada` in the empty `slot`, growing the table past half full.
    void Ocupa(std::size_t slot, EntradaIndice entrada) const;
    void ConstroiIndice() const;

    BlocoBytes FBytes;
    std::vector<std::size_t> FInicios; // where each line starts in FBytes
    // The line being built; a repeat is dropped without touching FBytes.
    std::string FAberta;
    // Built on the first search, so that lists that are only appended to pay
    // nothing: an open-addressing set of the distinct lines (the first of a
    // set of equal lines), by the hash of their folded bytes.
    mutable std::vector<EntradaIndice> FTabela; // positions are line numbers
    mutable std::size_t FOcupadas = 0;
    mutable bool FIndiceValido = false;
};

// Equal length and equal under simple case folding, code point by code point.
bool IguaisSemCaixa(std::u16string_view a, std::u16string_view b);
// The same for Windows-1252 bytes, by the characters they stand for.
bool IguaisSemCaixa(std::string_view a, std::string_view b);

} // namespace cargabal
