// Toledo MGV6 loads of 10 000 and 100 000 products with every auxiliary
// record, each beside the time of writing the very same bytes with fwrite.
#include "ComumBench.hpp"
#include "cargabal/Escritas.hpp"
#include "cargabal/ListaLinhas.hpp"
#include "cargabal/ZADeCargaBal.hpp"

#include <array>
#include <benchmark/benchmark.h>

namespace {

using cargabal::TZADeCargaBal;

void Configura(TZADeCargaBal& gerador, const benchmark::State& estado) {
    gerador.Modelo = cargabal::TZADeCargaBalModelo::modToledoMGV6;
    bench::PreencheCompleto(gerador, static_cast<int>(estado.range(0)));
}

void GerarArquivosToledoMGV6(benchmark::State& estado) {
    TZADeCargaBal gerador;
    Configura(gerador, estado);
    bench::MedeGeracao(estado, gerador, "toledo");
}

// The writer alone: the lines built in memory, nothing converted or saved.
void EscritorToledoMGV6(benchmark::State& estado) {
    TZADeCargaBal gerador;
    Configura(gerador, estado);
    for (auto _ : estado) {
        std::array<cargabal::ListaLinhas, cargabal::QuantidadeListas> l;
        cargabal::DestinosCarga listas{};
        for (std::size_t i = 0; i < l.size(); ++i) {
            listas[i] = &l[i];
        }
        cargabal::EscreveCarga(&cargabal::PlanoMGV6, gerador.Produtos(), listas, gerador.Numeros,
                               nullptr);
        benchmark::DoNotOptimize(l);
    }
}

void FwriteMesmosBytesToledoMGV6(benchmark::State& estado) {
    TZADeCargaBal gerador;
    Configura(gerador, estado);
    bench::MedeFwrite(estado, gerador, "toledo", false);
}

void FwriteFsyncMesmosBytesToledoMGV6(benchmark::State& estado) {
    TZADeCargaBal gerador;
    Configura(gerador, estado);
    bench::MedeFwrite(estado, gerador, "toledo", true);
}

// The save alone, the same bytes both ways: the cost of holding every file
// back until the whole load is on disk.
void SalvaArquivoPorArquivoToledoMGV6(benchmark::State& estado) {
    TZADeCargaBal gerador;
    Configura(gerador, estado);
    bench::MedeSalvamento(estado, gerador, "toledo", bench::SalvaArquivoPorArquivo);
}

void SalvaCargaInteiraToledoMGV6(benchmark::State& estado) {
    TZADeCargaBal gerador;
    Configura(gerador, estado);
    bench::MedeSalvamento(estado, gerador, "toledo", bench::SalvaCargaInteira);
}

void Tamanhos(benchmark::internal::Benchmark* b) {
    b->Arg(10000)->Arg(100000)->ArgName("produtos")->Unit(benchmark::kMillisecond);
}

} // namespace

BENCHMARK(GerarArquivosToledoMGV6)->Apply(Tamanhos);
BENCHMARK(EscritorToledoMGV6)->Apply(Tamanhos);
BENCHMARK(FwriteMesmosBytesToledoMGV6)->Apply(Tamanhos);
BENCHMARK(FwriteFsyncMesmosBytesToledoMGV6)->Apply(Tamanhos);
BENCHMARK(SalvaArquivoPorArquivoToledoMGV6)->Apply(Tamanhos);
BENCHMARK(SalvaCargaInteiraToledoMGV6)->Apply(Tamanhos);
