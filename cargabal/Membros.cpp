/*
 * Gives typed reads and writes of an item's fields through the member table, where each Membro
 * supplies a name, a TipoMembro and the address of its field. The Le and Grava functions check the
 * type, throwing logic_error on a mismatch, then cast that address. CopiaMembro and
 * DescreveMembros choose among them by type, and ProcuraMembro and NomesSubRegistros build their
 * lookups from TabelaMembros once.
 */
#include "cargabal/Membros.hpp"

#include "cargabal/Formatacao.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace cargabal {

namespace {

void* Endereco(const Membro& m, const TZADeCargaBalItem& item) {
    // Only read through the result when the item is const.
    return m.Endereco(const_cast<TZADeCargaBalItem&>(item));
}

// Reads the bytes as a T without treating the storage as a T object; used to read an enumeration
// field as an int.
template <typename T> T Copia(const void* endereco) {
    T v;
    std::memcpy(&v, endereco, sizeof v);
    return v;
}

// Being noreturn lets LeInteiro's default branch end without a return.
[[noreturn]] void TipoErrado(const Membro& m) {
    throw std::logic_error("tipo errado para o membro " + std::string(m.Nome));
}

} // namespace

const Membro* ProcuraMembro(std::string_view nome) {
    // Built once, on the first call; for a repeated name emplace keeps the first member, and an
    // unknown name gives nullptr.
    static const std::unordered_map<std::string_view, const Membro*> indice = [] {
        std::unordered_map<std::string_view, const Membro*> r;
        for (const Membro& m : TabelaMembros) {
            r.emplace(m.Nome, &m);
        }
        return r;
    }();
    const auto it = indice.find(nome);
    return it == indice.end() ? nullptr : it->second;
}

std::span<const std::string_view> NomesSubRegistros() {
    static const std::vector<std::string_view> nomes = [] {
        std::vector<std::string_view> r;
        for (const Membro& m : TabelaMembros) {
            // Collects each distinct text before the first dot, in order of first appearance, so
            // "A.x", "B.y" and "A.z" give A then B.
            const std::size_t ponto = m.Nome.find('.');
            if (ponto != std::string_view::npos &&
                std::find(r.begin(), r.end(), m.Nome.substr(0, ponto)) == r.end()) {
                r.push_back(m.Nome.substr(0, ponto));
            }
        }
        return r;
    }();
    return nomes;
}

std::int64_t LeInteiro(const Membro& m, const TZADeCargaBalItem& item) {
    const void* p = Endereco(m, item);
    switch (m.Tipo) {
    case TipoMembro::Inteiro16:
        // Each integral kind is widened to int64; a boolean reads as 0 or 1.
        return *static_cast<const std::int16_t*>(p);
    case TipoMembro::Inteiro32:
        return *static_cast<const std::int32_t*>(p);
    case TipoMembro::Booleano:
        return *static_cast<const bool*>(p) ? 1 : 0;
    case TipoMembro::Enumeracao:
        return Copia<int>(p);
    default:
        TipoErrado(m);
    }
}

Currency LeMoeda(const Membro& m, const TZADeCargaBalItem& item) {
    if (m.Tipo != TipoMembro::Moeda) {
        TipoErrado(m);
    }
    return *static_cast<const Currency*>(Endereco(m, item));
}

double LeReal(const Membro& m, const TZADeCargaBalItem& item) {
    if (m.Tipo != TipoMembro::Real) {
        TipoErrado(m);
    }
    return *static_cast<const double*>(Endereco(m, item));
}

const std::u16string& LeTexto(const Membro& m, const TZADeCargaBalItem& item) {
    if (m.Tipo != TipoMembro::Texto) {
        TipoErrado(m);
    }
    return *static_cast<const std::u16string*>(Endereco(m, item));
}

void GravaInteiro(const Membro& m, TZADeCargaBalItem& item, std::int64_t valor) {
    void* p = m.Endereco(item);
    switch (m.Tipo) {
    case TipoMembro::Inteiro16:
        *static_cast<std::int16_t*>(p) = static_cast<std::int16_t>(valor);
        return;
    case TipoMembro::Inteiro32:
        *static_cast<std::int32_t*>(p) = static_cast<std::int32_t>(valor);
        return;
    case TipoMembro::Booleano:
        *static_cast<bool*>(p) = valor != 0;
        return;
    case TipoMembro::Enumeracao: {
        // Written through memcpy as an int, matching how LeInteiro reads it.
        const int v = static_cast<int>(valor);
        std::memcpy(p, &v, sizeof v);
        return;
    }
    default:
        TipoErrado(m);
    }
}

void GravaMoeda(const Membro& m, TZADeCargaBalItem& item, Currency valor) {
    if (m.Tipo != TipoMembro::Moeda) {
        TipoErrado(m);
    }
    *static_cast<Currency*>(m.Endereco(item)) = valor;
}

void GravaReal(const Membro& m, TZADeCargaBalItem& item, double valor) {
    if (m.Tipo != TipoMembro::Real) {
        TipoErrado(m);
    }
    *static_cast<double*>(m.Endereco(item)) = valor;
}

void GravaTexto(const Membro& m, TZADeCargaBalItem& item, std::u16string valor) {
    if (m.Tipo != TipoMembro::Texto) {
        TipoErrado(m);
    }
    *static_cast<std::u16string*>(m.Endereco(item)) = std::move(valor);
}

void CopiaMembro(const Membro& m, const TZADeCargaBalItem& de, TZADeCargaBalItem& para) {
    switch (m.Tipo) {
    case TipoMembro::Moeda:
        GravaMoeda(m, para, LeMoeda(m, de));
        return;
    case TipoMembro::Real:
        GravaReal(m, para, LeReal(m, de));
        return;
    case TipoMembro::Texto:
        GravaTexto(m, para, LeTexto(m, de));
        return;
    // Integer, boolean and enumeration members share this path; any other type throws from
    // LeInteiro.
    default:
        GravaInteiro(m, para, LeInteiro(m, de));
        return;
    }
}

std::string DescreveMembros(const TZADeCargaBalItem& item) {
    std::string r;
    for (const Membro& m : TabelaMembros) {
        // One "nome=valor" line per member, in table order.
        r.append(m.Nome).push_back('=');
        switch (m.Tipo) {
        case TipoMembro::Moeda:
            r += std::to_string(LeMoeda(m, item).Valor);
            break;
        case TipoMembro::Real:
            // A double is written as its bit pattern, so descriptions match only when the bits do;
            // 0.0 and -0.0 differ.
            r += std::to_string(std::bit_cast<std::uint64_t>(LeReal(m, item)));
            break;
        case TipoMembro::Texto:
            r += Utf8(LeTexto(m, item));
            break;
        default:
            r += std::to_string(LeInteiro(m, item));
        }
        r.push_back('\n');
    }
    return r;
}

} // namespace cargabal
