// Any bytes as the product file of `cargabal gerar`, read as a stream: records,
// or bad input whose message names where it stands and quotes only a short
// excerpt; and the same outcome when the text is already in memory.
#include "cli/ProdutosJson.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <istream>
#include <streambuf>
#include <string>
#include <string_view>

namespace {

// The fuzzer's bytes as a stream, without a copy.
class Memoria : public std::streambuf {
public:
    explicit Memoria(std::string_view texto) {
        char* inicio = const_cast<char*>(texto.data());
        setg(inicio, inicio, inicio + texto.size());
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    const std::string_view texto(reinterpret_cast<const char*>(dados), tamanho);
    int registros = 0;
    std::string doFluxo;
    try {
        Memoria memoria(texto);
        std::istream entrada(&memoria);
        cli::LeProdutosJson(entrada, [&registros](cargabal::TZADeCargaBalItem&) { ++registros; });
    } catch (const cli::EEntradaInvalida& e) {
        const std::string_view mensagem = e.what();
        const bool localizada =
            mensagem.starts_with("Registro ") || mensagem.starts_with("O arquivo de produtos");
        // The longest honest message lists an enumeration's names; never the input.
        if (!localizada || mensagem.size() > 1000) {
            std::abort();
        }
        doFluxo = mensagem;
    }
    cargabal::TZADeCargaBalItens produtos;
    std::string daMemoria;
    try {
        cli::LeProdutosJson(texto, produtos);
    } catch (const cli::EEntradaInvalida& e) {
        daMemoria = e.what();
    }
    // The list also keeps the record a fault stopped in; the stream hands
    // over only records whose object closed.
    const int aMais = produtos.Count() - registros;
    if (doFluxo != daMemoria || aMais < 0 || aMais > (doFluxo.empty() ? 0 : 1)) {
        std::abort();
    }
    return 0;
}
