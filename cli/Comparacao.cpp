/*
 * Compares two JSON product arrays and renders the result. Each list is indexed by (code,
 * occurrence), and a merge walk over the two ordered indices sorts every key into removed, new or
 * paired. For paired products, both are flattened to dotted leaf paths and compared member by
 * member, with ValorVenda moved to the front. The resulting Comparacao is then printed as text
 * blocks, as JSON lines, or as one log line per product plus a summary.
 */
#include "cli/Comparacao.hpp"

#include "cli/ProdutosJson.hpp"

#include <algorithm>
#include <map>
#include <utility>

namespace cli {

using json = nlohmann::ordered_json;

namespace {

// Diferencas moves this member to the front of a changed product's list of changes.
constexpr const char* MembroPreco = "ValorVenda";

// Products by (code, occurrence of that code), so repeated codes pair in order.
using Indice = std::map<std::pair<std::int64_t, std::size_t>, const json*>;

// The index holds pointers into `lista`, so the list must outlive it. For codes [5, 3, 5] the keys
// are (3,0), (5,0), (5,1), and the map keeps them in ascending order. The second 5 therefore pairs
// with the second 5 of the other list.
Indice IndexaPorCodigo(const json& lista, const char* qual) {
    if (!lista.is_array()) {
        throw EEntradaInvalida(std::string("A lista ") + qual +
                               " deve ser uma lista (array) de produtos.");
    }
    Indice indice;
    // Counts how often each code has been seen so far; the post-increment below gives 0 to the
    // first occurrence.
    std::map<std::int64_t, std::size_t> vistos;
    std::size_t numero = 0;
    for (const json& produto : lista) {
        ++numero;
        const std::string onde =
            std::string("Lista ") + qual + ", registro " + std::to_string(numero);
        if (!produto.is_object()) {
            throw EEntradaInvalida(onde + ": esperado um objeto com as propriedades do produto.");
        }
        // A product without "Codigo" keeps code 0 and is paired like any other code 0.
        std::int64_t codigo = 0;
        if (const auto c = produto.find("Codigo"); c != produto.end()) {
            if (!c->is_number_integer()) {
                throw EEntradaInvalida(onde + ", membro \"Codigo\": esperado um número inteiro");
            }
            codigo = c->get<std::int64_t>();
        }
        indice[{codigo, vistos[codigo]++}] = &produto;
    }
    return indice;
}

// Every leaf member under its path, in the object's order.
void Achata(const json& objeto, const std::string& prefixo, std::map<std::string, json>& folhas,
            std::vector<std::string>& ordem) {
    // Nested objects are descended into under a dotted path. Arrays and scalars are leaves and are
    // compared whole.
    for (const auto& [nome, valor] : objeto.items()) {
        const std::string caminho = prefixo.empty() ? nome : prefixo + "." + nome;
        if (valor.is_object()) {
            Achata(valor, caminho, folhas, ordem);
        } else {
            folhas.emplace(caminho, valor);
            // `ordem` receives the paths of both products, so a path can appear twice; Diferencas
            // skips the repeats.
            ordem.push_back(caminho);
        }
    }
}

// An empty optional means the member is absent, which is kept distinct from a member whose value
// is JSON null.
std::optional<json> Valor(const std::map<std::string, json>& folhas, const std::string& membro) {
    const auto it = folhas.find(membro);
    return it == folhas.end() ? std::nullopt : std::optional<json>(it->second);
}

std::vector<Alteracao> Diferencas(const json& antigo, const json& novo) {
    std::map<std::string, json> antes, depois;
    std::vector<std::string> ordem;
    Achata(antigo, "", antes, ordem);
    // Appending the new product's paths after the old one's makes the order that of the old
    // object, followed by members found only in the new one.
    Achata(novo, "", depois, ordem);
    // The price is what support asks about first.
    std::stable_partition(ordem.begin(), ordem.end(),
                          [](const std::string& m) { return m == MembroPreco; });
    std::vector<Alteracao> r;
    std::map<std::string, bool> vistos;
    for (const std::string& membro : ordem) {
        // Only the first occurrence of each path is compared, so each member yields at most one
        // Alteracao.
        if (vistos[membro]) {
            continue;
        }
        vistos[membro] = true;
        auto a = Valor(antes, membro);
        auto d = Valor(depois, membro);
        // The optionals compare presence first and then the JSON values, so "39.90" as a string
        // and 39.9 as a number count as a change.
        if (a != d) {
            r.push_back({membro, std::move(a), std::move(d)});
        }
    }
    return r;
}

std::string DescricaoDe(const json& produto) {
    const auto d = produto.find("Descricao");
    // An absent or non-string description gives an empty text.
    return d != produto.end() && d->is_string() ? d->get<std::string>() : "";
}

DiferencaProduto Unico(std::int64_t codigo, Situacao estado, const json& produto) {
    DiferencaProduto d;
    d.Codigo = codigo;
    d.Estado = estado;
    d.Descricao = DescricaoDe(produto);
    d.Produto = produto;
    return d;
}

std::string Plural(std::size_t n, const char* singular, const char* plural) {
    // Gives "1 novo" for n = 1 and "0 novos" for n = 0.
    return std::to_string(n) + " " + (n == 1 ? singular : plural);
}

std::string NomeSituacao(Situacao s) {
    switch (s) {
    case Situacao::Novo:
        return "novo";
    case Situacao::Removido:
        return "removido";
    case Situacao::Alterado:
        // Alterado leaves the switch, so the function returns a name on every path.
        break;
    }
    return "alterado";
}

std::string Mostra(const std::optional<json>& v) {
    // Compact one-line output. Invalid UTF-8 is replaced instead of thrown; a missing side prints
    // "(ausente)".
    return v ? v->dump(-1, ' ', false, json::error_handler_t::replace) : "(ausente)";
}

} // namespace

// Merge walk over two sorted indices. A key present only in the old index is removed, and one only
// in the new index is new. For antes (3,0),(5,0) and depois (5,0),(7,0): 3 is removed, the 5s are
// compared, and 7 is new.
Comparacao ComparaProdutos(const json& antigos, const json& novos) {
    const Indice antes = IndexaPorCodigo(antigos, "antiga");
    const Indice depois = IndexaPorCodigo(novos, "nova");
    Comparacao c;
    auto a = antes.begin();
    auto d = depois.begin();
    while (a != antes.end() || d != depois.end()) {
        // std::pair compares lexicographically, by code first and then by occurrence.
        if (d == depois.end() || (a != antes.end() && a->first < d->first)) {
            c.Produtos.push_back(Unico(a->first.first, Situacao::Removido, *a->second));
            ++c.Removidos;
            ++a;
        } else if (a == antes.end() || d->first < a->first) {
            c.Produtos.push_back(Unico(d->first.first, Situacao::Novo, *d->second));
            ++c.Novos;
            ++d;
        } else {
            auto alteracoes = Diferencas(*a->second, *d->second);
            // Equal products are only counted, never added to Produtos, so SemDiferencas holds
            // when every pair matched.
            if (alteracoes.empty()) {
                ++c.Iguais;
            } else {
                // A changed product gets an empty object instead of a copy of the whole product.
                // The description comes from the newer record.
                DiferencaProduto p = Unico(d->first.first, Situacao::Alterado, json::object());
                p.Descricao = DescricaoDe(*d->second);
                p.Alteracoes = std::move(alteracoes);
                c.Produtos.push_back(std::move(p));
                ++c.Alterados;
            }
            ++a;
            ++d;
        }
    }
    return c;
}

std::string ResumoComparacao(const Comparacao& c) {
    return Plural(c.Novos, "novo", "novos") + ", " + Plural(c.Removidos, "removido", "removidos") +
           ", " + Plural(c.Alterados, "alterado", "alterados") + ", " +
           Plural(c.Iguais, "igual", "iguais");
}

std::string LinhaDoProduto(const DiferencaProduto& p) {
    // Example: "7 LEITE: removido" for products that are not changed.
    std::string r = std::to_string(p.Codigo) + " " + p.Descricao + ":";
    if (p.Estado != Situacao::Alterado) {
        return r + " " + NomeSituacao(p.Estado);
    }
    // The first change follows the colon after a space; each later one follows "; ".
    const char* separador = " ";
    for (const Alteracao& a : p.Alteracoes) {
        r += separador + a.Membro + " " + Mostra(a.Antes) + " → " + Mostra(a.Depois);
        separador = "; ";
    }
    return r;
}

std::string ComparacaoTexto(const Comparacao& c) {
    std::string r;
    for (const DiferencaProduto& p : c.Produtos) {
        // Each product opens its block with its status, code and description; only changed
        // products add indented member lines.
        r += NomeSituacao(p.Estado) + " " + std::to_string(p.Codigo) + " " + p.Descricao + "\n";
        for (const Alteracao& a : p.Alteracoes) {
            r += "  " + a.Membro + ": " + Mostra(a.Antes) + " → " + Mostra(a.Depois) + "\n";
        }
    }
    return r + ResumoComparacao(c) + "\n";
}

std::string ComparacaoJson(const Comparacao& c) {
    std::string r;
    for (const DiferencaProduto& p : c.Produtos) {
        json linha = {
            {"codigo", p.Codigo}, {"situacao", NomeSituacao(p.Estado)}, {"descricao", p.Descricao}};
        if (p.Estado == Situacao::Alterado) {
            json alteracoes = json::array();
            for (const Alteracao& a : p.Alteracoes) {
                json item = {{"membro", a.Membro}};
                // A missing side leaves out "antes" or "depois" rather than writing null, so a
                // real null value stays distinguishable.
                if (a.Antes) {
                    item["antes"] = *a.Antes;
                }
                if (a.Depois) {
                    item["depois"] = *a.Depois;
                }
                alteracoes.push_back(std::move(item));
            }
            linha["alteracoes"] = std::move(alteracoes);
        } else {
            linha["produto"] = p.Produto;
        }
        r += linha.dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
    }
    // The summary is always the last line, even when Produtos is empty.
    const json resumo = {{"resumo",
                          {{"novos", c.Novos},
                           {"removidos", c.Removidos},
                           {"alterados", c.Alterados},
                           {"iguais", c.Iguais}}}};
    return r + resumo.dump() + "\n";
}

} // namespace cli
