#include "cli/MudancasCarga.hpp"

#include "cargabal/Formatacao.hpp"
#include "cargabal/NomesArquivos.hpp"

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace cli {

TCargaNaPasta LeCargaNaPasta(cargabal::TZADeCargaBalModelo modelo, const std::string& pasta) {
    TCargaNaPasta carga;
    std::set<std::string> nomes;
    for (int i = 0; i < cargabal::QuantidadeListas; ++i) {
        const std::string nome = cargabal::NomeArquivo(modelo, static_cast<cargabal::TipoLista>(i));
        if (!nome.empty()) {
            nomes.insert(nome);
        }
    }
    for (const std::string& nome : nomes) {
        const std::filesystem::path caminho = std::filesystem::path(pasta) / nome;
        std::error_code ec;
        if (!std::filesystem::is_regular_file(caminho, ec)) {
            continue;
        }
        std::ifstream in(caminho, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        if (in) {
            carga.Arquivos.emplace(nome, std::move(bytes).str());
        }
    }
    return carga;
}

std::vector<std::string> RelatoExportacao(cargabal::TZADeCargaBalModelo modelo,
                                          const TCargaNaPasta& antes, const TCargaNaPasta& depois) {
    // The product-by-product change log (prices changed, products new and
    // removed, one line per product) belongs here, computed from `antes` and
    // `depois` by the comparison of two loads.
    int regravados = 0;
    for (const auto& [nome, bytes] : depois.Arquivos) {
        const auto anterior = antes.Arquivos.find(nome);
        if (anterior == antes.Arquivos.end() || anterior->second != bytes) {
            ++regravados;
        }
    }
    const std::string rotulo = cargabal::Utf8(cargabal::ModeloStr(modelo));
    return {"carga " + rotulo + ": " + std::to_string(regravados) +
            (regravados == 1 ? " arquivo regravado" : " arquivos regravados")};
}

} // namespace cli
