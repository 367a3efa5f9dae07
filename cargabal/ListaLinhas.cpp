#include "cargabal/ListaLinhas.hpp"

#include <array>
#include <bit>
#include <cstring>
#include <stdexcept>
#include <unicode/uchar.h>
#include <unicode/utf16.h>

namespace cargabal {

namespace {

// Simple case folding of every code point of the basic plane, looked up once:
// ICU's per-call folding costs more than everything else in a large load.
class TabelaDobra {
public:
    TabelaDobra() : FTabela(0x10000) {
        for (UChar32 c = 0; c < 0x10000; ++c) {
            FTabela[static_cast<std::size_t>(c)] = u_foldCase(c, U_FOLD_CASE_DEFAULT);
        }
    }
    UChar32 operator()(UChar32 c) const {
        return c < 0x10000 ? FTabela[static_cast<std::size_t>(c)]
                           : u_foldCase(c, U_FOLD_CASE_DEFAULT);
    }

private:
    std::vector<UChar32> FTabela;
};

const TabelaDobra& Dobra() {
    static const TabelaDobra tabela;
    return tabela;
}

// Next code point of `s` from `i`, case-folded; a lone surrogate stays as is.
UChar32 ProximoDobrado(std::u16string_view s, std::size_t& i, const TabelaDobra& dobra) {
    const char16_t u = s[i++];
    if (!U16_IS_LEAD(u) || i == s.size() || !U16_IS_TRAIL(s[i])) {
        return dobra(u);
    }
    return dobra(U16_GET_SUPPLEMENTARY(u, s[i++]));
}

// Simple case folding over Windows-1252 bytes, as a byte that stands for the
// same folded character: A–Z, Š Œ Ž Ÿ and À–Þ (but ×) go to their small
// letters. µ folds to μ and ß to itself; no other byte folds like them, so they
// stay as they are.
constexpr std::array<unsigned char, 256> DobraBytes = [] {
    std::array<unsigned char, 256> t{};
    for (int b = 0; b < 256; ++b) {
        const bool maiuscula = (b >= 'A' && b <= 'Z') || (b >= 0xC0 && b <= 0xDE && b != 0xD7);
        t[static_cast<std::size_t>(b)] = static_cast<unsigned char>(maiuscula ? b + 0x20 : b);
    }
    t[0x8A] = 0x9A;
    t[0x8C] = 0x9C;
    t[0x8E] = 0x9E;
    t[0x9F] = 0xFF;
    return t;
}();

constexpr std::uint64_t Uns = 0x0101010101010101ULL;
constexpr std::uint64_t Altos = 0x8080808080808080ULL;

// Eight bytes folded at once: ASCII by bit arithmetic, the rest by the table.
inline std::uint64_t DobraPalavra(std::uint64_t w) {
    if ((w & Altos) == 0) {
        const std::uint64_t acimaDeZ = w + Uns * (0x7F - 'Z');
        const std::uint64_t desdeA = w + Uns * (0x80 - 'A');
        const std::uint64_t maiusculas = desdeA & ~acimaDeZ & Altos;
        return w | (maiusculas >> 2);
    }
    std::uint64_t r = 0;
    for (int i = 0; i < 64; i += 8) {
        r |= static_cast<std::uint64_t>(DobraBytes[(w >> i) & 0xFF]) << i;
    }
    return r;
}

// Up to eight bytes from `p` as one word, the missing ones zero.
inline std::uint64_t Palavra(const char* p, std::size_t n) {
    std::uint64_t w = 0;
    if (n >= 8) {
        std::memcpy(&w, p, 8); // one load, not a call
        return w;
    }
    for (std::size_t i = 0; i < n; ++i) {
        w |= static_cast<std::uint64_t>(static_cast<unsigned char>(p[i])) << (8 * i);
    }
    return w;
}

// One hash of the folded bytes. Four words are mixed side by side: most of a
// load's bytes pass here, and one chain of multiplications would wait on
// each word in turn.
std::uint32_t HashDobrado(std::string_view s) {
    constexpr std::uint64_t Mistura = 0xBF58476D1CE4E5B9ULL;
    std::array<std::uint64_t, 4> h = {0x9E3779B97F4A7C15ULL ^ s.size(), 0xC2B2AE3D27D4EB4FULL,
                                      0x165667B19E3779F9ULL, 0x27D4EB2F165667C5ULL};
    const char* p = s.data();
    std::size_t n = s.size();
    for (; n >= 32; p += 32, n -= 32) {
        for (std::size_t k = 0; k < 4; ++k) {
            h[k] = (h[k] ^ DobraPalavra(Palavra(p + 8 * k, 8))) * Mistura;
        }
    }
    for (std::size_t k = 0; n > 0; ++k) {
        const std::size_t m = n < 8 ? n : 8;
        h[k] = (h[k] ^ DobraPalavra(Palavra(p, m))) * Mistura;
        p += m;
        n -= m;
    }
    std::uint64_t r = h[0] ^ std::rotl(h[1], 17) ^ std::rotl(h[2], 31) ^ std::rotl(h[3], 47);
    r ^= r >> 29;
    r *= 0x94D049BB133111EBULL;
    r ^= r >> 32;
    return static_cast<std::uint32_t>(r);
}

// Lines a search builds the index for at least; below it a table costs more
// than it saves.
constexpr std::size_t TabelaMinima = 64;
} // namespace

bool IguaisSemCaixa(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    const TabelaDobra& dobra = Dobra();
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i] == b[j] && !U16_IS_SURROGATE(a[i])) {
            ++i;
            ++j;
            continue;
        }
        if (ProximoDobrado(a, i, dobra) != ProximoDobrado(b, j, dobra)) {
            return false;
        }
    }
    return i == a.size() && j == b.size();
}

bool IguaisSemCaixa(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    if (std::memcmp(a.data(), b.data(), a.size()) == 0) {
        return true;
    }
    for (std::size_t i = 0; i < a.size(); i += 8) {
        const std::size_t n = a.size() - i;
        if (DobraPalavra(Palavra(a.data() + i, n)) != DobraPalavra(Palavra(b.data() + i, n))) {
            return false;
        }
    }
    return true;
}

std::string& ListaLinhas::Abre() {
    FAberta.clear(); // a line left open by a failed write is dropped
    return FAberta;
}

int ListaLinhas::Confirma(std::string_view linha) {
    if (FInicios.size() >= Nenhum) {
        throw std::length_error("lista de linhas cheia");
    }
    FBytes.Reserva(FBytes.Tamanho() + linha.size() + 2);
    FInicios.push_back(FBytes.Tamanho());
    FBytes.Acrescenta(linha);
    FBytes.Acrescenta("\r\n");
    return static_cast<int>(FInicios.size() - 1);
}

int ListaLinhas::Fecha() {
    const int indice = Add(FAberta);
    FAberta.clear();
    return indice;
}

bool ListaLinhas::FechaSeAusente() {
    const bool acrescentou = AddSeAusente(FAberta);
    FAberta.clear();
    return acrescentou;
}

int ListaLinhas::Add(std::string_view linha) {
    const int indice = Confirma(linha);
    if (FIndiceValido) {
        Indexa(static_cast<std::uint32_t>(indice));
    }
    return indice;
}

bool ListaLinhas::AddSeAusente(std::string_view linha) {
    if (!FIndiceValido) {
        ConstroiIndice();
    }
    const std::uint32_t hash = HashDobrado(linha);
    const std::size_t slot = Procura(linha, hash);
    if (FTabela[slot].Posicao != Nenhum) {
        return false;
    }
    Ocupa(slot, {hash, static_cast<std::uint32_t>(Confirma(linha))});
    return true;
}

std::string_view ListaLinhas::operator[](int i) const {
    const auto k = static_cast<std::size_t>(i);
    const std::size_t fim = k + 1 < FInicios.size() ? FInicios[k + 1] : FBytes.Tamanho();
    return Bytes().substr(FInicios[k], fim - 2 - FInicios[k]);
}

int ListaLinhas::IndexOf(std::string_view linha) const {
    if (!FIndiceValido) {
        ConstroiIndice();
    }
    const std::uint32_t indice = FTabela[Procura(linha, HashDobrado(linha))].Posicao;
    return indice == Nenhum ? -1 : static_cast<int>(indice);
}

std::size_t ListaLinhas::Procura(std::string_view linha, std::uint32_t hash) const {
    return SondaIndice(FTabela, hash, [&](std::uint32_t indice) {
        return IguaisSemCaixa((*this)[static_cast<int>(indice)], linha);
    });
}

void ListaLinhas::InsereNaFrente(const ListaLinhas& frente) {
    // One pass over both: the list's own lines move once, whatever the
    // number of lines put in front.
    BlocoBytes bytes;
    bytes.Reserva(frente.FBytes.Tamanho() + FBytes.Tamanho());
    bytes.Acrescenta(frente.Bytes());
    bytes.Acrescenta(Bytes());
    std::vector<std::size_t> inicios;
    inicios.reserve(frente.FInicios.size() + FInicios.size());
    inicios.insert(inicios.end(), frente.FInicios.begin(), frente.FInicios.end());
    for (const std::size_t i : FInicios) {
        inicios.push_back(i + frente.FBytes.Tamanho());
    }
    FBytes = std::move(bytes);
    FInicios = std::move(inicios);
    FAberta.clear();
    FTabela.clear();
    FOcupadas = 0;
    FIndiceValido = false;
}

void ListaLinhas::Indexa(std::uint32_t indice) const {
    const std::string_view linha = (*this)[static_cast<int>(indice)];
    const std::uint32_t hash = HashDobrado(linha);
    const std::size_t slot = Procura(linha, hash);
    if (FTabela[slot].Posicao != Nenhum) {
        return; // an earlier equal line already answers for it
    }
    Ocupa(slot, {hash, indice});
}

void ListaLinhas::Ocupa(std::size_t slot, EntradaIndice entrada) const {
    FTabela[slot] = entrada;
    if (++FOcupadas * 2 > FTabela.size()) {
        RedimensionaIndice(FTabela, FTabela.size() * 2);
    }
}

void ListaLinhas::ConstroiIndice() const {
    std::size_t tamanho = TabelaMinima;
    while (tamanho < FInicios.size() * 2 + 2) {
        tamanho *= 2;
    }
    FTabela.assign(tamanho, EntradaIndice{});
    FOcupadas = 0;
    for (std::size_t i = 0; i < FInicios.size(); ++i) {
        Indexa(static_cast<std::uint32_t>(i));
    }
    FIndiceValido = true;
}

} // namespace cargabal
