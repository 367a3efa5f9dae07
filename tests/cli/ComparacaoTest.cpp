// Comparing two product lists: what support reads ("what changed for product
// 123?") and what the watching export's change log is built from.
#include "cli/Comparacao.hpp"

#include "cli/ProdutosJson.hpp"

#include <gtest/gtest.h>

namespace {

using cli::ComparaProdutos;
using json = nlohmann::ordered_json;

// The old list has a nested Setor on product 123, so changes inside objects are reported with
// dotted paths.
const json Antigos = json::parse(R"([
  {"Codigo": 123, "Descricao": "QUEIJO PRATO", "ValorVenda": "39.90", "Validade": 30,
   "Setor": {"Codigo": 1, "Descricao": "FRIOS"}},
  {"Codigo": 7, "Descricao": "PAO", "ValorVenda": "0.50"},
  {"Codigo": 9, "Descricao": "SAL", "ValorVenda": "2.00"}
])");

// When the lists are identical, the text is only the summary line, using plural forms.
TEST(Comparacao, MesmaListaNaoTemDiferencas) {
    const auto c = ComparaProdutos(Antigos, Antigos);
    EXPECT_TRUE(c.SemDiferencas());
    EXPECT_EQ(c.Iguais, 3u);
    EXPECT_EQ(cli::ComparacaoTexto(c), "0 novos, 0 removidos, 0 alterados, 3 iguais\n");
}

// The expected text lists the new, removed and altered lines in ascending code. Within product
// 123, ValorVenda comes before Validade even though Validade follows ValorVenda in the JSON
// anyway. Counts of one use the singular form.
TEST(Comparacao, NovoRemovidoEAlteradoComOPrecoPrimeiro) {
    json novos = Antigos;
    novos[0]["Setor"]["Descricao"] = "LATICINIOS";
    novos[0]["ValorVenda"] = "41.50";
    novos[0]["Validade"] = 20;
    novos.erase(2);                                                                     // 9 removed
    novos.push_back({{"Codigo", 8}, {"Descricao", "SALAME"}, {"ValorVenda", "60.00"}}); // 8 new

    const auto c = ComparaProdutos(Antigos, novos);
    EXPECT_EQ(c.Novos, 1u);
    EXPECT_EQ(c.Removidos, 1u);
    EXPECT_EQ(c.Alterados, 1u);
    EXPECT_EQ(c.Iguais, 1u);
    EXPECT_EQ(cli::ComparacaoTexto(c), "novo 8 SALAME\n"
                                       "removido 9 SAL\n"
                                       "alterado 123 QUEIJO PRATO\n"
                                       "  ValorVenda: \"39.90\" → \"41.50\"\n"
                                       "  Validade: 30 → 20\n"
                                       "  Setor.Descricao: \"FRIOS\" → \"LATICINIOS\"\n"
                                       "1 novo, 1 removido, 1 alterado, 1 igual\n");

    // The JSON output is one object per line. Each line is parsed on its own, and the expected
    // order is new, removed, altered, then the summary.
    const std::string j = cli::ComparacaoJson(c);
    std::vector<json> linhas;
    for (std::size_t i = 0, fim; i < j.size(); i = fim + 1) {
        fim = j.find('\n', i);
        linhas.push_back(json::parse(j.substr(i, fim - i)));
    }
    ASSERT_EQ(linhas.size(), 4u);
    EXPECT_EQ(linhas[0]["situacao"], "novo");
    // A new line carries the whole product, a removed line only its code, and an altered line a
    // list of member/antes/depois objects.
    EXPECT_EQ(linhas[0]["produto"]["ValorVenda"], "60.00");
    EXPECT_EQ(linhas[1]["codigo"], 9);
    EXPECT_EQ(linhas[2]["alteracoes"][0],
              json({{"membro", "ValorVenda"}, {"antes", "39.90"}, {"depois", "41.50"}}));
    EXPECT_EQ(linhas[3]["resumo"],
              json({{"novos", 1}, {"removidos", 1}, {"alterados", 1}, {"iguais", 1}}));
}

// A member present on only one side is shown as "(ausente)". A product without Descricao leaves a
// trailing blank after its code.
TEST(Comparacao, MembroQueSoUmLadoTem) {
    const json a = json::parse(R"([{"Codigo": 1, "Tara": {"Valor": "0.015"}}])");
    const json b = json::parse(R"([{"Codigo": 1, "Lote": "L1"}])");
    const auto c = ComparaProdutos(a, b);
    ASSERT_EQ(c.Produtos.size(), 1u);
    const auto& alt = c.Produtos[0].Alteracoes;
    ASSERT_EQ(alt.size(), 2u);
    EXPECT_EQ(cli::ComparacaoTexto(c), "alterado 1 \n"
                                       "  Tara.Valor: \"0.015\" → (ausente)\n"
                                       "  Lote: (ausente) → \"L1\"\n"
                                       "0 novos, 0 removidos, 1 alterado, 0 iguais\n");
}

// A load may repeat a code: the first occurrence pairs with the first, and a
// further copy in one list only is new or removed.
TEST(Comparacao, CodigoRepetidoPareiaPelaOrdem) {
    // Equal codes pair by position: A with A (equal) and B with C (altered), so D is new. A record
    // without Codigo counts as code 0 and sorts first.
    const json a =
        json::parse(R"([{"Codigo": 5, "Descricao": "A"}, {"Codigo": 5, "Descricao": "B"}])");
    const json b = json::parse(R"([{"Codigo": 5, "Descricao": "A"}, {"Codigo": 5, "Descricao": "C"},
                                   {"Codigo": 5, "Descricao": "D"}, {"Descricao": "sem código"}])");
    const auto c = ComparaProdutos(a, b);
    EXPECT_EQ(cli::ComparacaoTexto(c), "novo 0 sem código\n"
                                       "alterado 5 C\n"
                                       "  Descricao: \"B\" → \"C\"\n"
                                       "novo 5 D\n"
                                       "2 novos, 0 removidos, 1 alterado, 1 igual\n");
}

// Each malformed input must raise cli::EEntradaInvalida, whose message names the list, the 1-based
// record and the member. An empty object passes, but a string Codigo does not.
TEST(Comparacao, ListaQueNaoEhDeProdutos) {
    struct Caso {
        const char* antigos;
        const char* novos;
        const char* mensagem;
    };
    const Caso casos[] = {
        {R"({"Codigo": 1})", "[]", "A lista antiga deve ser uma lista (array) de produtos."},
        {"[]", "[1]", "Lista nova, registro 1: esperado um objeto"},
        {R"([{}, {"Codigo": "12"}])", "[]",
         "Lista antiga, registro 2, membro \"Codigo\": esperado um número inteiro"},
    };
    for (const Caso& c : casos) {
        try {
            ComparaProdutos(json::parse(c.antigos), json::parse(c.novos));
            // This line is reached only when no exception was thrown.
            ADD_FAILURE() << c.mensagem;
        } catch (const cli::EEntradaInvalida& e) {
            EXPECT_NE(std::string(e.what()).find(c.mensagem), std::string::npos) << e.what();
        }
    }
}

} // namespace
