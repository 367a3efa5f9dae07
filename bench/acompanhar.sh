#!/usr/bin/env bash
# The always-current export on a throwaway cluster:
# 1. the cost of one check (the digest query) next to the product query
#    itself, on a large catalogue (bench/loja/BenchVerificacao.cpp);
# 2. memory and open descriptors of `cargabal exportar --acompanhar` after
#    10 and after CICLOS check-and-export cycles, each set off by a price
#    change notified through the shipped triggers.
#   bench/acompanhar.sh [PRODUTOS] [REPETICOES] [CICLOS]
set -euo pipefail
raiz=$(cd "$(dirname "$0")/.." && pwd)
source "$raiz/scripts/lib/postgres.sh"
build="${ORBITRA_BUILD_DIR:-$raiz/build}"
cargabal="$build/cli/cargabal"
produtos=${1:-100000}
repeticoes=${2:-5}
ciclos=${3:-1000}
for alvo in cli/cargabal bench/loja_bench; do
  [ -x "$build/$alvo" ] ||
    { echo "Construa antes: cmake --build $build --target cargabal_cli loja_bench" >&2; exit 2; }
done

pasta=$(mktemp -d /tmp/orbitra-bench-acompanhar.XXXXXX)
chmod 755 "$pasta"
pid=
encerra() {
  if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
  orbitra_pg_para "$pasta/pg"
  rm -rf "$pasta"
}
trap encerra EXIT
orbitra_pg_catalogo "$pasta/pg" "$produtos"
sql() { orbitra_pg_psql "$pasta/pg" -d orbitra "$@"; }

# Google Benchmark: the check, the product query read row by row as the
# export reads it, and the whole loading of the records.
ORBITRA_BENCH_PGHOST="$pasta/pg/sock" ORBITRA_BENCH_PGBANCO=orbitra \
  "$build/bench/loja_bench" --benchmark_repetitions="$repeticoes" \
  --benchmark_report_aggregates_only=true

# The cycles, on a small catalogue so that each export is quick.
sql -c "DELETE FROM produto WHERE codproduto > 1000"
sql -v canal=bench -f "$raiz/packaging/notificacao.sql"
printf '[bd]\nhost=%s\nnome=orbitra\n' "$pasta/pg/sock" >"$pasta/arquivo.ini"
mkdir -p "$pasta/carga"
"$cargabal" exportar --ini "$pasta/arquivo.ini" --modelo Toledo --destino "$pasta/carga" \
  --acompanhar --intervalo 86400 --canal bench 2>"$pasta/log" &
pid=$!
exportacoes() { grep -c '^carga Toledo:' "$pasta/log" || true; }
espera_exportacoes() {
  local n=$1 i
  for ((i = 0; i < 6000; i++)); do
    [ "$(exportacoes)" -ge "$n" ] && return 0
    sleep 0.01
  done
  echo "o programa não exportou ($n):" >&2; cat "$pasta/log" >&2; exit 1
}
estado() {
  printf '%s KB pico, %s KB agora, %s descritores' \
    "$(awk '/VmHWM/ {print $2}' /proc/$pid/status)" \
    "$(awk '/VmRSS/ {print $2}' /proc/$pid/status)" "$(ls /proc/$pid/fd | wc -l)"
}
espera_exportacoes 1
inicio=$(date +%s%N)
for ((c = 1; c <= ciclos; c++)); do
  sql -c "UPDATE produto SET preco = $c WHERE codproduto = 1"
  espera_exportacoes $((c + 1))
  [ "$c" = 10 ] && depois10=$(estado)
done
fim=$(date +%s%N)
echo "Depois de 10 ciclos:    $depois10"
echo "Depois de $ciclos ciclos:  $(estado)"
awk -v t=$((fim - inicio)) -v n="$ciclos" 'BEGIN {
  printf "%d ciclos (aviso, verificação, exportação de 1000 produtos) em %.1f s\n", n, t / 1e9 }'
