// Any bytes as the product file of `cargabal gerar`, read as a stream: records,
// or bad input whose message names where it stands and quotes only a short
// excerpt; the same outcome, record for record and message for message, from
// the reference parser; and the same message when the text is already in
// memory.
#include "cargabal/Membros.hpp"
#include "cli/ProdutosJson.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <istream>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The fuzzer's bytes as a stream, without a copy.
class Memoria : public std::streambuf {
public:
    explicit Memoria(std::string_view texto) {
        char* inicio = const_cast<char*>(texto.data());
        setg(inicio, inicio, inicio + texto.size());
    }
};

struct Resultado {
    std::vector<std::string> Registros;
    std::string Mensagem;
    bool operator==(const Resultado&) const = default;
};

template <typename Leitura> Resultado Le(std::string_view texto, Leitura leitura) {
    Resultado r;
    Memoria memoria(texto);
    std::istream entrada(&memoria);
    try {
        leitura(entrada, [&r](cargabal::TZADeCargaBalItem& item) {
            r.Registros.push_back(cargabal::DescreveMembros(item));
        });
    } catch (const cli::EEntradaInvalida& e) {
        r.Mensagem = e.what();
    }
    return r;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    const std::string_view texto(reinterpret_cast<const char*>(dados), tamanho);
    using Cada = std::function<void(cargabal::TZADeCargaBalItem&)>;
    const auto novo = [](std::istream& e, const Cada& cada) { cli::LeProdutosJson(e, cada); };
    const auto referencia = [](std::istream& e, const Cada& cada) {
        cli::LeProdutosJsonReferencia(e, cada);
    };
    const Resultado doFluxo = Le(texto, novo);
    const std::string_view mensagem = doFluxo.Mensagem;
    if (!mensagem.empty()) {
        const bool localizada =
            mensagem.starts_with("Registro ") || mensagem.starts_with("O arquivo de produtos");
        // The longest honest message lists an enumeration's names; never the input.
        if (!localizada || mensagem.size() > 1000) {
            std::abort();
        }
    }
    if (doFluxo != Le(texto, referencia)) {
        std::abort();
    }
    // Blanks in front put the reader's first block boundary inside the
    // text, at a byte that follows from the text, so that tokens are cut
    // across blocks too.
    constexpr std::size_t Bloco = 64 * 1024;
    const std::size_t corte = std::hash<std::string_view>{}(texto) % (tamanho + 1) % Bloco;
    const std::string deslocado = std::string(Bloco - corte, ' ').append(texto);
    if (Le(deslocado, novo) != Le(deslocado, referencia)) {
        std::abort();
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
    const auto registros = static_cast<int>(doFluxo.Registros.size());
    const int aMais = produtos.Count() - registros;
    if (doFluxo.Mensagem != daMemoria || aMais < 0 || aMais > (mensagem.empty() ? 0 : 1)) {
        std::abort();
    }
    for (int i = 0; i < registros; ++i) {
        if (cargabal::DescreveMembros(produtos.Items(i)) !=
            doFluxo.Registros[static_cast<std::size_t>(i)]) {
            std::abort();
        }
    }
    return 0;
}
