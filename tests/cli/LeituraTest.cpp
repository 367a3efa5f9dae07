// Reading loads back: for random product lists of every model and both
// separator settings, writing what `ler` returns gives the same bytes.
#include "cargabal/ArquivoCarga.hpp"
#include "cargabal/Formatacao.hpp"
#include "cargabal/Layout.hpp"
#include "cargabal/LeituraCarga.hpp"
#include "cargabal/ListaLinhas.hpp"
#include "cargabal/Modelos.hpp"
#include "cargabal/ZADeCargaBal.hpp"
#include "cli/JsonDaCarga.hpp"
#include "cli/ProdutosJson.hpp"
#include "comum/PastaTemporaria.hpp"
#include "comum/ProdutosAleatorios.hpp"

#include <array>
#include <gtest/gtest.h>
#include <map>

namespace {

using cargabal::TZADeCargaBalModelo;

// The files that `gerar` writes for `json`, by name, made in memory with the
// same plan and code page as the driver.
std::map<std::string, std::string> Gera(const std::string& json, TZADeCargaBalModelo modelo,
                                        const cargabal::ConfiguracaoNumerica& numeros) {
    cargabal::TZADeCargaBalItens produtos;
    cli::LeProdutosJson(json, produtos);
    const cargabal::DescricaoModelo& d = cargabal::DescricaoDe(modelo);
    std::array<cargabal::ListaLinhas, cargabal::QuantidadeListas> listas;
    cargabal::DestinosCarga destinos{};
    for (std::size_t i = 0; i < listas.size(); ++i) {
        destinos[i] = &listas[i];
    }
    cargabal::EscreveCarga(d.Plano, produtos, destinos, numeros, {});
    std::map<std::string, std::string> arquivos;
    for (std::size_t i = 0; i < listas.size(); ++i) {
        if (!listas[i].Vazia()) {
            arquivos[std::string(d.Arquivos[i])] = std::string(listas[i].Bytes());
        }
    }
    return arquivos;
}

// `ler` in process: the load as the JSON product list.
std::string Le(TZADeCargaBalModelo modelo, const cargabal::ConfiguracaoNumerica& numeros,
               const std::map<std::string, std::string>& conteudo, std::string& problema) {
    std::vector<cargabal::ArquivoCarga> arquivos;
    for (int i = 0; i < cargabal::QuantidadeListas; ++i) {
        const auto lista = static_cast<cargabal::TipoLista>(i);
        const auto a = conteudo.find(cargabal::NomeArquivo(modelo, lista));
        if (a != conteudo.end()) {
            arquivos.push_back({lista, a->first, a->second});
        }
    }
    const auto lida = cargabal::LeCarga(modelo, arquivos, numeros);
    if (!lida.Problemas.empty()) {
        problema = lida.Problemas.front().Texto();
        return "";
    }
    return cli::ProdutosParaJson(lida.Produtos, lida.Membros).dump();
}

// The code-page rule: a control character is written as a blank and each half
// of a pair beyond the basic plane as "?". Until every writer applies it, the
// lists here hold the characters the files will hold.
void SemControles(nlohmann::json& j) {
    if (j.is_string()) {
        std::u16string t = cargabal::Utf16(j.get<std::string>());
        for (char16_t& c : t) {
            if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) {
                c = u' ';
            } else if (cargabal::LinhasWindows1252({std::u16string(1, c)})[0] == '?') {
                c = u'?';
            }
        }
        j = cargabal::Utf8(t);
    }
    for (auto& filho : j) {
        if (j.is_structured()) {
            SemControles(filho);
        }
    }
}

TEST(Leitura, GerarDoQueLerDevolveEscreveOsMesmosBytes) {
    const cargabal::ConfiguracaoNumerica separadores[] = {{u'.', u','}, {u',', u'.'}};
    int comparadas = 0;
    for (int m = 0; m < cargabal::QuantidadeModelos; ++m) {
        const auto modelo = static_cast<TZADeCargaBalModelo>(m);
        for (const auto& numeros : separadores) {
            testes::ProdutosAleatorios sorteio(
                static_cast<std::uint64_t>(1000 * m + numeros.SeparadorDecimal));
            for (int k = 0; k < 40; ++k) {
                nlohmann::json lista = sorteio.Lista();
                SemControles(lista);
                std::map<std::string, std::string> original;
                try {
                    original = Gera(lista.dump(), modelo, numeros);
                } catch (const cli::EEntradaInvalida&) {
                    continue; // the list holds a bad value on purpose
                }
                std::string problema;
                const std::string lido = Le(modelo, numeros, original, problema);
                ASSERT_TRUE(problema.empty()) << cargabal::NomeEnumerador(modelo) << " lista " << k
                                              << ": " << problema << "\n"
                                              << lista.dump();
                ASSERT_EQ(Gera(lido, modelo, numeros), original)
                    << cargabal::NomeEnumerador(modelo) << " lista " << k << "\n"
                    << lista.dump() << "\nlido: " << lido;
                ++comparadas;
            }
        }
    }
    EXPECT_GT(comparadas, 0);
}

} // namespace
