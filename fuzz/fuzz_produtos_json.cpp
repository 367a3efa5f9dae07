// Any bytes as the product file of `cargabal gerar`: records, or bad input
// whose message names where it stands and quotes only a short excerpt.
#include "cli/ProdutosJson.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    const std::string_view texto(reinterpret_cast<const char*>(dados), tamanho);
    cargabal::TZADeCargaBalItens produtos;
    try {
        cli::LeProdutosJson(texto, produtos);
    } catch (const cli::EEntradaInvalida& e) {
        const std::string_view mensagem = e.what();
        const bool localizada =
            mensagem.starts_with("Registro ") || mensagem.starts_with("O arquivo de produtos");
        // The longest honest message lists an enumeration's names; never the input.
        if (!localizada || mensagem.size() > 1000) {
            std::abort();
        }
    }
    return 0;
}
