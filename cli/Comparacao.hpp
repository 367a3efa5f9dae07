// What changed between two product lists in the JSON form that `gerar` takes:
// products matched by code, new, removed, and changed with every changed
// member old → new. `comparar` prints it; the change log of a watching export
// builds on it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace cli {

// One member whose value differs; a nested member is a path ("Setor.Descricao").
// An empty side means the product lacks the member there.
struct Alteracao {
    std::string Membro;
    std::optional<nlohmann::ordered_json> Antes, Depois;
};

enum class Situacao { Novo, Removido, Alterado };

struct DiferencaProduto {
    std::int64_t Codigo = 0;
    Situacao Estado = Situacao::Alterado;
    std::string Descricao; // the newer one when both lists have it
    // The whole product, for new and removed products.
    nlohmann::ordered_json Produto;
    // For changed products: the price first, then the other members in order.
    std::vector<Alteracao> Alteracoes;
};

struct Comparacao {
    // In ascending code order; a code repeated in a list pairs its first
    // occurrence in one list with the first in the other, and so on.
    std::vector<DiferencaProduto> Produtos;
    std::size_t Novos = 0, Removidos = 0, Alterados = 0, Iguais = 0;

    bool SemDiferencas() const { return Produtos.empty(); }
};

// Both arguments are arrays of product objects; a product without "Codigo"
// has code 0. Throws EEntradaInvalida (ProdutosJson.hpp) for anything else,
// naming the list ("antiga"/"nova") and the record.
Comparacao ComparaProdutos(const nlohmann::ordered_json& antigos,
                           const nlohmann::ordered_json& novos);

// The comparison for a person: one block a product, then the summary line.
std::string ComparacaoTexto(const Comparacao& c);
// One JSON object a line for each product, then one with the summary.
std::string ComparacaoJson(const Comparacao& c);
// One line for a log: "123 QUEIJO PRATO: ValorVenda "39.90" → "41.90"",
// "124 PÃO: novo", "7 LEITE: removido".
std::string LinhaDoProduto(const DiferencaProduto& p);
// "1 novo, 2 removidos, 0 alterados, 10 iguais".
std::string ResumoComparacao(const Comparacao& c);

} // namespace cli
