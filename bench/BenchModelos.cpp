// Every model at 1 000 and 100 000 products with every auxiliary record:
// generation beside fwrite+fsync of the very bytes it writes, and their ratio.
#include "ComumBench.hpp"
#include "cargabal/ZADeCargaBal.hpp"

#include <benchmark/benchmark.h>
#include <string>

namespace {

using cargabal::TZADeCargaBal;
using cargabal::TZADeCargaBalModelo;

void GerarSobreFwriteFsync(benchmark::State& estado, TZADeCargaBalModelo modelo) {
    TZADeCargaBal gerador;
    gerador.Modelo = modelo;
    gerador.Numeros = {u',', u'.'};
    bench::PreencheCompleto(gerador, static_cast<int>(estado.range(0)));
    bench::MedeRazaoFwriteFsync(estado, gerador, "modelos");
}

// Named by model, so that a filter such as MGV6 picks one.
const bool Registrados = [] {
    for (int m = 0; m < cargabal::QuantidadeModelos; ++m) {
        const auto modelo = static_cast<TZADeCargaBalModelo>(m);
        benchmark::RegisterBenchmark(
            ("GerarSobreFwriteFsync/" + cargabal::NomeEnumerador(modelo)).c_str(),
            GerarSobreFwriteFsync, modelo)
            ->Arg(1000)
            ->Arg(100000)
            ->ArgName("produtos")
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

} // namespace
