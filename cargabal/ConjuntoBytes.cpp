/*
 * Keeps a set of byte strings split by kind. Insere sends a string of one to nine digits whose
 * value is below 2^24 to a bit map chosen by its digit count. Any other string goes to the table:
 * it is appended to FBytes after a length header, and its start position is stored in FTabela
 * under its hash. Membro reads a stored member back from that position so that probes can compare
 * it. FQuantidade counts new members from both paths.
 */
#include "cargabal/ConjuntoBytes.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <stdexcept>

namespace cargabal {

namespace {

// The size is mixed into the seed because a short last word is padded with zero bytes. Without it,
// "a" and "a\0" would read the same words.
std::uint32_t HashBytes(std::string_view s) {
    std::uint64_t h = 0x9E3779B97F4A7C15ULL ^ s.size();
    for (std::size_t i = 0; i < s.size(); i += 8) {
        std::uint64_t w = 0;
        std::memcpy(&w, s.data() + i, std::min<std::size_t>(8, s.size() - i));
        h ^= w;
        h *= 0xBF58476D1CE4E5B9ULL;
        h ^= h >> 31;
    }
    h ^= h >> 29;
    h *= 0x94D049BB133111EBULL;
    h ^= h >> 32;
    // Only the low 32 bits are kept, as the table entry stores a 32-bit hash.
    return static_cast<std::uint32_t>(h);
}

constexpr std::size_t TabelaInicial = 64;
// The first byte of a member longer than a byte can count.
constexpr unsigned char MarcaLongo = 0xFF;
// Values from here on go to the table: the map of a length stays within
// 2 MiB, whatever the codes.
constexpr std::uint32_t LimiteMapa = std::uint32_t{1} << 24;

// The value of `bytes` when it is all digits and small enough for a map.
std::optional<std::uint32_t> ValorNoMapa(std::string_view bytes, std::size_t maximo) {
    if (bytes.empty() || bytes.size() > maximo) {
        return std::nullopt;
    }
    std::uint32_t valor = 0;
    for (const char c : bytes) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        valor = valor * 10 + static_cast<std::uint32_t>(c - '0'); // nine digits fit
    }
    // For example, "20000000" is eight digits, but its value 20,000,000 is at least 16,777,216, so
    // it goes to the table instead.
    if (valor >= LimiteMapa) {
        return std::nullopt;
    }
    return valor;
}

} // namespace

// `inicio` is the position of the length header. A first byte other than 0xFF is the length
// itself; 0xFF means four length bytes follow in host order, as InsereNaTabela wrote them.
std::string_view ConjuntoBytes::Membro(std::uint32_t inicio) const {
    const std::string_view bytes = FBytes.Vista().substr(inicio);
    const auto curto = static_cast<unsigned char>(bytes[0]);
    if (curto != MarcaLongo) {
        return bytes.substr(1, curto);
    }
    std::uint32_t tamanho = 0;
    std::memcpy(&tamanho, bytes.data() + 1, sizeof tamanho);
    return bytes.substr(1 + sizeof tamanho, tamanho);
}

bool ConjuntoBytes::Insere(std::string_view bytes) {
    // The empty string and anything with a non-digit go to the table.
    if (const auto valor = ValorNoMapa(bytes, DigitosNoMapa)) {
        return InsereNoMapa(bytes.size(), *valor);
    }
    return InsereNaTabela(bytes);
}

bool ConjuntoBytes::InsereNoMapa(std::size_t digitos, std::uint32_t valor) {
    // Index 0 is never used, because ValorNoMapa rejects the empty string.
    std::vector<std::uint64_t>& mapa = FMapas[digitos];
    const std::size_t palavra = valor / 64;
    if (palavra >= mapa.size()) {
        // The map at least doubles. On an empty map, value 1000 falls in word 15, so the map grows
        // to 16 words.
        mapa.resize(std::max(palavra + 1, mapa.size() * 2));
    }
    const std::uint64_t bit = std::uint64_t{1} << (valor % 64);
    if ((mapa[palavra] & bit) != 0) {
        return false;
    }
    mapa[palavra] |= bit;
    ++FQuantidade;
    return true;
}

bool ConjuntoBytes::InsereNaTabela(std::string_view bytes) {
    // A member of 255 bytes takes the long form, because a short length byte of 255 would read as
    // the marker.
    const std::size_t cabecalho = bytes.size() < MarcaLongo ? 1 : 1 + sizeof(std::uint32_t);
    if (FBytes.Tamanho() + cabecalho + bytes.size() >= EntradaIndice::Livre) {
        throw std::length_error("conjunto de bytes cheio");
    }
    // Only the members of the table count: codes in the maps never size it.
    if ((FNaTabela + 1) * 2 > FTabela.size()) {
        // This keeps at most half of the slots filled. The first table has 64 slots.
        RedimensionaIndice(FTabela, std::max(FTabela.size() * 2, TabelaInicial));
    }
    const std::uint32_t hash = HashBytes(bytes);
    const std::size_t slot =
        SondaIndice(FTabela, hash, [&](std::uint32_t inicio) { return Membro(inicio) == bytes; });
    // The probe returned the slot of an equal member, so nothing is added.
    if (FTabela[slot].Posicao != EntradaIndice::Livre) {
        return false;
    }
    const auto inicio = static_cast<std::uint32_t>(FBytes.Tamanho());
    FBytes.Reserva(inicio + cabecalho + bytes.size());
    if (cabecalho == 1) {
        const auto tamanho = static_cast<char>(bytes.size());
        FBytes.Acrescenta(std::string_view(&tamanho, 1));
    } else {
        std::array<char, 1 + sizeof(std::uint32_t)> longo{static_cast<char>(MarcaLongo)};
        const auto tamanho = static_cast<std::uint32_t>(bytes.size());
        std::memcpy(longo.data() + 1, &tamanho, sizeof tamanho);
        FBytes.Acrescenta(std::string_view(longo.data(), longo.size()));
    }
    FBytes.Acrescenta(bytes);
    // The slot is filled only after the bytes are appended, so that later probes can read this
    // member through Membro.
    FTabela[slot] = {hash, inicio};
    ++FNaTabela;
    ++FQuantidade;
    return true;
}

} // namespace cargabal
