/*
 * Turns read-back product records into a JSON array with one object per product, converting each
 * member through Valor according to its type. Members whose name has a dot are grouped under an
 * object named by the part before the dot. Such a group appears only when at least one of its
 * members differs from what a default-constructed item gives. Members without a dot are always
 * written. Keys follow the order of the member span, because ordered_json keeps insertion order.
 */
#include "cli/JsonDaCarga.hpp"

#include "cargabal/Formatacao.hpp"

#include <set>

namespace cli {

using cargabal::Membro;
using cargabal::TipoMembro;
using nlohmann::ordered_json;

namespace {

// Money becomes the text TextoMoeda gives, and any nonzero integer becomes true. An enumeration
// becomes the name at the stored index in m.Nomes, and text becomes UTF-8. Every other type falls
// through to the plain integer.
ordered_json Valor(const Membro& m, const cargabal::TZADeCargaBalItem& item) {
    switch (m.Tipo) {
    case TipoMembro::Moeda:
        return TextoMoeda(cargabal::LeMoeda(m, item));
    case TipoMembro::Real:
        return cargabal::LeReal(m, item);
    case TipoMembro::Booleano:
        return cargabal::LeInteiro(m, item) != 0;
    case TipoMembro::Enumeracao:
        // The integer read is used as the index, so a stored 2 yields m.Nomes[2].
        return m.Nomes[static_cast<std::size_t>(cargabal::LeInteiro(m, item))];
    case TipoMembro::Texto:
        return cargabal::Utf8(cargabal::LeTexto(m, item));
    default:
        return cargabal::LeInteiro(m, item);
    }
}

} // namespace

ordered_json ProdutosParaJson(const cargabal::TZADeCargaBalItens& produtos,
                              std::span<const Membro* const> membros) {
    // A default-constructed item is the baseline that each grouped member of every product is
    // compared against.
    const cargabal::TZADeCargaBalItem padrao;
    ordered_json lista = ordered_json::array();
    for (int i = 0; i < produtos.Count(); ++i) {
        // A sub-record shows when the product has one: a member other than
        // its default. The product's own members always show.
        std::set<std::string_view> comValor;
        // For "Setor.Descricao", the prefix "Setor" is recorded as soon as this member differs
        // from the baseline, so one differing member is enough to show the whole group.
        for (const Membro* m : membros) {
            const std::size_t ponto = m->Nome.find('.');
            if (ponto != std::string_view::npos &&
                Valor(*m, produtos.Items(i)) != Valor(*m, padrao)) {
                comValor.insert(m->Nome.substr(0, ponto));
            }
        }
        ordered_json produto = ordered_json::object();
        for (const Membro* m : membros) {
            if (const std::size_t ponto = m->Nome.find('.');
                ponto != std::string_view::npos && comValor.count(m->Nome.substr(0, ponto)) == 0) {
                continue;
            }
            const std::size_t ponto = m->Nome.find('.');
            // operator[] creates the nested object the first time a prefix is used, so later
            // members of the same group land in that same object.
            ordered_json& destino = ponto == std::string_view::npos
                                        ? produto
                                        : produto[std::string(m->Nome.substr(0, ponto))];
            // The key is the whole name when there is no dot, otherwise the text after the first
            // dot, for example "Descricao".
            const std::string nome(ponto == std::string_view::npos ? m->Nome
                                                                   : m->Nome.substr(ponto + 1));
            destino[nome] = Valor(*m, produtos.Items(i));
        }
        lista.push_back(std::move(produto));
    }
    return lista;
}

} // namespace cli
