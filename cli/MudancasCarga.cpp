/*
 * Snapshots the model's load files in a folder before and after an export and turns the pair into
 * log lines. LeCargaNaPasta stores the bytes of each file name the model defines. RelatoExportacao
 * counts the rewritten files, reads both snapshots back into product JSON through ProdutosDaCarga,
 * and compares them with ComparaProdutos. Both snapshots are read with the same
 * ConfiguracaoNumerica, which must match the separators the files were written with.
 */
#include "cli/MudancasCarga.hpp"

#include "cargabal/Formatacao.hpp"
#include "cargabal/LeituraCarga.hpp"
#include "cargabal/NomesArquivos.hpp"
#include "cli/Comparacao.hpp"
#include "cli/JsonDaCarga.hpp"

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace cli {

TCargaNaPasta LeCargaNaPasta(cargabal::TZADeCargaBalModelo modelo, const std::string& pasta) {
    TCargaNaPasta carga;
    std::set<std::string> nomes;
    // Several lists can map to one file name. The set keeps each name once and drops lists whose
    // name is empty.
    for (int i = 0; i < cargabal::QuantidadeListas; ++i) {
        const std::string nome = cargabal::NomeArquivo(modelo, static_cast<cargabal::TipoLista>(i));
        if (!nome.empty()) {
            nomes.insert(nome);
        }
    }
    for (const std::string& nome : nomes) {
        const std::filesystem::path caminho = std::filesystem::path(pasta) / nome;
        std::error_code ec;
        // The error_code overload makes a missing or inaccessible path a skip instead of an
        // exception.
        if (!std::filesystem::is_regular_file(caminho, ec)) {
            continue;
        }
        std::ifstream in(caminho, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        // A file whose stream failed is left out of the snapshot instead of being stored with
        // whatever was read.
        if (in) {
            carga.Arquivos.emplace(nome, std::move(bytes).str());
        }
    }
    return carga;
}

namespace {

// The products of a load as the JSON list `gerar` takes; an empty folder is
// an empty list, and a load that cannot be read back gives its problem.
nlohmann::ordered_json ProdutosDaCarga(cargabal::TZADeCargaBalModelo modelo,
                                       const TCargaNaPasta& carga,
                                       const cargabal::ConfiguracaoNumerica& numeros,
                                       std::string& problema) {
    // Lists are visited in TipoLista order, so a file shared by several lists is passed once for
    // each of those lists.
    std::vector<cargabal::ArquivoCarga> arquivos;
    for (int i = 0; i < cargabal::QuantidadeListas; ++i) {
        const auto lista = static_cast<cargabal::TipoLista>(i);
        const auto a = carga.Arquivos.find(cargabal::NomeArquivo(modelo, lista));
        if (a != carga.Arquivos.end() && !a->first.empty()) {
            arquivos.push_back({lista, a->first, a->second});
        }
    }
    // A snapshot with no files reads as an empty list without a problem. A first export therefore
    // counts every product as new.
    if (arquivos.empty()) {
        return nlohmann::ordered_json::array();
    }
    const cargabal::CargaLida lida = cargabal::LeCarga(modelo, arquivos, numeros);
    if (!lida.Problemas.empty()) {
        problema = lida.Problemas.front().Texto();
        // On failure the problem text is set and an empty list is returned; the caller decides
        // what that means.
        return nlohmann::ordered_json::array();
    }
    return ProdutosParaJson(lida.Produtos, lida.Membros);
}

std::string Quantos(std::size_t n, const char* um, const char* varios) {
    return std::to_string(n) + " " + (n == 1 ? um : varios);
}

// Counts as a price change only when the first listed change of an altered product is ValorVenda.
bool PrecoMudou(const DiferencaProduto& p) {
    return p.Estado == Situacao::Alterado && !p.Alteracoes.empty() &&
           p.Alteracoes.front().Membro == "ValorVenda";
}

} // namespace

std::vector<std::string> RelatoExportacao(cargabal::TZADeCargaBalModelo modelo,
                                          const TCargaNaPasta& antes, const TCargaNaPasta& depois,
                                          const cargabal::ConfiguracaoNumerica& numeros) {
    std::size_t regravados = 0;
    // Counts the files in the new snapshot that are absent from the old one or whose bytes differ;
    // files that disappeared are not counted.
    for (const auto& [nome, bytes] : depois.Arquivos) {
        const auto anterior = antes.Arquivos.find(nome);
        if (anterior == antes.Arquivos.end() || anterior->second != bytes) {
            ++regravados;
        }
    }
    const std::string rotulo = "carga " + cargabal::Utf8(cargabal::ModeloStr(modelo)) + ": ";
    const std::string arquivos = Quantos(regravados, "arquivo regravado", "arquivos regravados");
    // When no file was rewritten, neither load is read back.
    if (regravados == 0) {
        return {rotulo + "nenhum produto alterado; " + arquivos};
    }
    std::string problemaAntes, problemaDepois;
    const auto anteriores = ProdutosDaCarga(modelo, antes, numeros, problemaAntes);
    const auto atuais = ProdutosDaCarga(modelo, depois, numeros, problemaDepois);
    // An unreadable new load ends the report. An unreadable old load is still compared as an empty
    // list, and a note about it follows the summary.
    if (!problemaDepois.empty()) {
        return {rotulo + arquivos +
                "; a carga gravada não pôde ser lida de volta: " + problemaDepois};
    }
    const Comparacao c = ComparaProdutos(anteriores, atuais);
    std::size_t precos = 0;
    for (const DiferencaProduto& p : c.Produtos) {
        precos += PrecoMudou(p) ? 1 : 0;
    }
    std::string resumo = rotulo + Quantos(precos, "preço alterado", "preços alterados") + ", " +
                         Quantos(c.Novos, "produto novo", "produtos novos") + ", " +
                         Quantos(c.Removidos, "removido", "removidos");
    // Alterados includes the price changes. With 5 altered products, 3 of them led by price, the
    // summary says 3 prices and ", 2 outros alterados".
    if (c.Alterados > precos) {
        resumo += ", " + Quantos(c.Alterados - precos, "outro alterado", "outros alterados");
    }
    std::vector<std::string> linhas = {resumo + "; " + arquivos};
    if (!problemaAntes.empty()) {
        linhas.push_back("a carga anterior não pôde ser lida (" + problemaAntes +
                         "): todos os produtos contam como novos");
    }
    for (const DiferencaProduto& p : c.Produtos) {
        linhas.push_back(LinhaDoProduto(p));
    }
    return linhas;
}

} // namespace cli
