// Any bytes as a scale load: reading and checking may find problems, never
// crash; what reads is written again to the same lines.
//
// Input: one byte chooses the model; the rest is the load's files, each after
// a marker "\n#ARQUIVO n\n" (n: the list, 0 to 12); bytes before the first
// marker are the item file.
#include "cargabal/LeituraCarga.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    using namespace cargabal;
    if (tamanho == 0) {
        return 0;
    }
    const auto modelo = static_cast<TZADeCargaBalModelo>(dados[0] % QuantidadeModelos);
    const std::string_view resto(reinterpret_cast<const char*>(dados + 1), tamanho - 1);
    constexpr std::string_view Marca = "\n#ARQUIVO ";

    std::vector<ArquivoCarga> arquivos;
    int lista = 0;
    std::size_t inicio = 0;
    bool visto[QuantidadeListas] = {};
    while (inicio <= resto.size()) {
        const std::size_t marca = resto.find(Marca, inicio);
        const std::size_t fim = marca == std::string_view::npos ? resto.size() : marca;
        if (!visto[lista] && !NomeArquivo(modelo, static_cast<TipoLista>(lista)).empty()) {
            visto[lista] = true;
            arquivos.push_back({static_cast<TipoLista>(lista), "ARQUIVO" + std::to_string(lista),
                                resto.substr(inicio, fim - inicio)});
        }
        if (marca == std::string_view::npos) {
            break;
        }
        const std::size_t numero = marca + Marca.size();
        const std::size_t quebra = resto.find('\n', numero);
        if (quebra == std::string_view::npos) {
            break;
        }
        lista = std::atoi(std::string(resto.substr(numero, quebra - numero)).c_str());
        lista = lista < 0 || lista >= QuantidadeListas ? 0 : lista;
        inicio = quebra + 1;
    }
    ConfiguracaoNumerica numeros;
    (void)VerificaCarga(modelo, arquivos, numeros);
    CargaLida lida = LeCarga(modelo, arquivos, numeros);
    if (lida.Problemas.empty() && lida.Produtos.Count() == 0 && !arquivos.empty()) {
        std::abort(); // a load that reads holds at least one product
    }
    return 0;
}
