// Reading the product file of `cargabal gerar` (the products of
// bench/produtos.py, as compact JSON held in memory): the reader's own
// scanner beside the general JSON library's parser feeding the same records.
#include "ComumBench.hpp"
#include "cargabal/Membros.hpp"
#include "cli/JsonDaCarga.hpp"
#include "cli/ProdutosJson.hpp"

#include <benchmark/benchmark.h>
#include <istream>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

namespace {

// A text in memory as a stream, without a copy per read.
class Memoria : public std::streambuf {
public:
    // The get area spans the whole text. The buffer reads it without owning it, so `texto` must
    // outlive every stream built over it.
    explicit Memoria(const std::string& texto) {
        char* inicio = const_cast<char*>(texto.data());
        setg(inicio, inicio, inicio + texto.size());
    }
};

// The members bench/produtos.py writes.
std::string TextoDosProdutos(int quantidade) {
    // Filled the same way as the other benchmarks' products, so that sizes compare across
    // programs.
    cargabal::TZADeCargaBal gerador;
    bench::PreencheCompleto(gerador, quantidade);
    constexpr std::string_view Nomes[] = {
        "Codigo",
        "Descricao",
        "ValorVenda",
        "Validade",
        "Setor.Codigo",
        "Setor.Descricao",
        "InformacaoExtra.Codigo",
        "InformacaoExtra.Observacao",
        "InformacaoExtra.Receita",
        "Nutricional.Codigo",
        "Nutricional.Qtd",
        "Nutricional.ValorEnergetico",
        "Nutricional.Carboidrato",
        "Nutricional.Sodio",
        "Tara.Codigo",
        "Tara.TipoTara",
        "Tara.Valor",
        "Tara.ValorMaximoTara",
        "Tara.Descricao",
        "Fornecedor.Codigo",
        "Fornecedor.Observacao",
        "Fornecedor.Descricao1",
        "Fracionador.Codigo",
        "Fracionador.Observacao",
        "Conservacao.Codigo",
        "Conservacao.Observacao",
        "Extra1.Codigo",
        "Extra1.Linha1",
        "Extra2.Codigo",
        "Extra2.Linha1",
        "Teclado.Codigo_Teclado",
        "Teclado.Tecla",
    };
    // Each name is looked up once, and the resulting members choose which fields ProdutosParaJson
    // writes.
    std::vector<const cargabal::Membro*> membros;
    for (const std::string_view nome : Nomes) {
        membros.push_back(&cargabal::MembroPorNome(nome));
    }
    return cli::ProdutosParaJson(gerador.Produtos(), membros).dump();
}

void LeituraProdutosJson(benchmark::State& estado, bool referencia) {
    // Built once, outside the timed loop, so that only reading is measured.
    const std::string texto = TextoDosProdutos(static_cast<int>(estado.range(0)));
    for (auto _ : estado) {
        // A fresh buffer and stream each iteration, since reading consumes them; neither one
        // copies the text.
        Memoria memoria(texto);
        std::istream entrada(&memoria);
        std::int64_t registros = 0;
        // Counting records gives both parsers the same minimal work per record, and DoNotOptimize
        // keeps the count alive.
        const auto cada = [&registros](cargabal::TZADeCargaBalItem&) { ++registros; };
        if (referencia) {
            cli::LeProdutosJsonReferencia(entrada, cada);
        } else {
            cli::LeProdutosJson(entrada, cada);
        }
        benchmark::DoNotOptimize(registros);
    }
    // Gives throughput as iterations times text size; for example, 10 iterations over a 50 MB text
    // report 500 MB processed.
    estado.SetBytesProcessed(estado.iterations() * static_cast<std::int64_t>(texto.size()));
}

// Both readers get the same sizes, so their rows compare directly.
BENCHMARK_CAPTURE(LeituraProdutosJson, Leitor, false)
    ->Arg(2000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LeituraProdutosJson, Referencia, true)
    ->Arg(2000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

} // namespace
