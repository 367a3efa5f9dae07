// The check of the always-current export next to what it saves: the product
// query read row by row as the export reads it, and the whole loading of the
// records. Runs against the database named by ORBITRA_BENCH_PGHOST and
// ORBITRA_BENCH_PGBANCO (bench/acompanhar.sh starts one and sets them). Real
// time: the work is on the server, not in this thread.
#include "app/Exportacao.hpp"
#include "app/VigiaProdutos.hpp"

#include <benchmark/benchmark.h>
#include <cstdlib>

namespace {

bool Conecta(loja::TDM1& dm, benchmark::State& estado) {
    const char* host = std::getenv("ORBITRA_BENCH_PGHOST");
    const char* banco = std::getenv("ORBITRA_BENCH_PGBANCO");
    if (host == nullptr || banco == nullptr) {
        estado.SkipWithError("ORBITRA_BENCH_PGHOST e ORBITRA_BENCH_PGBANCO não definidos");
        return false;
    }
    dm.ZConnection1.Server = host;
    dm.ZConnection1.Database = banco;
    dm.ZConnection1.SetConnected(true);
    return true;
}

void Verificacao(benchmark::State& estado) {
    loja::TDM1 dm;
    if (!Conecta(dm, estado)) {
        return;
    }
    for (auto _ : estado) {
        loja::TInstantaneo instantaneo(dm.ZConnection1);
        benchmark::DoNotOptimize(loja::ResumoProdutos(dm, false));
        instantaneo.Confirma();
    }
}

void ConsultaLinhaALinha(benchmark::State& estado) {
    loja::TDM1 dm;
    if (!Conecta(dm, estado)) {
        return;
    }
    std::int64_t linhas = 0;
    for (auto _ : estado) {
        loja::TConsulta& q = dm.QueryProduto;
        q.ParamByName("precofuturo").SetAsBoolean(false);
        q.Open();
        for (q.First(); !q.Eof(); q.Next()) {
            benchmark::DoNotOptimize(q.FieldByName("preco").AsFloat());
            ++linhas;
        }
        q.Close();
    }
    estado.counters["linhas"] =
        benchmark::Counter(static_cast<double>(linhas), benchmark::Counter::kAvgIterations);
}

void CarregaProdutos(benchmark::State& estado) {
    loja::TDM1 dm;
    if (!Conecta(dm, estado)) {
        return;
    }
    cargabal::TZADeCargaBalItens produtos;
    for (auto _ : estado) {
        loja::CarregaProdutos(dm, false, produtos);
        benchmark::DoNotOptimize(produtos.Count());
    }
}

BENCHMARK(Verificacao)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(ConsultaLinhaALinha)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(CarregaProdutos)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

} // namespace
