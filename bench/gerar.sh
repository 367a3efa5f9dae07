#!/usr/bin/env bash
# `cargabal gerar` of a large product file (every MGV auxiliary record, from
# bench/produtos.py) against the durable-write limit: `cp -r` of its output
# folder to a fresh folder and `sync` of every copied file, since a load is
# only replaced once it is on disk. Alternates them in one run, warm and then
# cold (page cache dropped before each command, which needs root), and prints
# medians, their ratio, the peak memory of gerar beside 2 × (input + output),
# and the growth from PRODUTOS/10 to PRODUTOS products. Give several cargabal
# binaries (an old build and a new one) to measure them side by side.
#   bench/gerar.sh [PRODUTOS] [REPETICOES] [MODELO] [CARGABAL...]
# Works under $TMPDIR (default /tmp), which must be a disk, not tmpfs.
set -euo pipefail
raiz=$(cd "$(dirname "$0")/.." && pwd)
produtos=${1:-100000}
repeticoes=${2:-5}
modelo=${3:-modToledoMGV6}
shift $(($# < 3 ? $# : 3))
binarios=("$@")
[ ${#binarios[@]} -gt 0 ] || binarios=("${ORBITRA_BUILD_DIR:-$raiz/build}/cli/cargabal")
for b in "${binarios[@]}"; do
  [ -x "$b" ] || { echo "Não executável: $b (cmake --build BUILD --target cargabal_cli)" >&2; exit 2; }
done

pasta=$(mktemp -d "${TMPDIR:-/tmp}/orbitra-bench-gerar.XXXXXX")
trap 'rm -rf "$pasta"' EXIT
python3 "$raiz/bench/produtos.py" "$produtos" >"$pasta/grande.json"
python3 "$raiz/bench/produtos.py" $((produtos / 10)) >"$pasta/pequeno.json"

frio=1
(sync && echo 3 >/proc/sys/vm/drop_caches) 2>/dev/null || frio=0
[ $frio = 1 ] || echo "Sem permissão para esvaziar o cache de páginas: sem a medida a frio." >&2
esvazia() { sync; echo 3 >/proc/sys/vm/drop_caches; }

# mede NOME COMANDO...: appends "nanoseconds peak_kB" to $pasta/t.NOME.
mede() {
  local nome=$1 inicio fim
  shift
  inicio=$(date +%s%N)
  /usr/bin/time -f '%M' -o "$pasta/mem" "$@" >/dev/null 2>"$pasta/erros" ||
    { cat "$pasta/erros" >&2; exit 1; }
  fim=$(date +%s%N)
  echo "$((fim - inicio)) $(tail -n 1 "$pasta/mem")" >>"$pasta/t.$nome"
}
gerar() { # gerar NOME BINÁRIO ENTRADA DESTINO
  mkdir -p "$4"
  mede "$1" "$2" gerar --modelo "$modelo" --produtos "$3" --destino "$4"
}
copia() { # copia NOME: the first binary's output, copied and synced
  rm -rf "$pasta/copia"
  mede "$1" sh -c 'cp -r "$1" "$2" && sync "$2"/*' copia "$pasta/saida0" "$pasta/copia"
}

for ((r = 0; r < repeticoes; r++)); do
  for j in "${!binarios[@]}"; do
    gerar "quente$j" "${binarios[$j]}" "$pasta/grande.json" "$pasta/saida$j"
    gerar "pequeno$j" "${binarios[$j]}" "$pasta/pequeno.json" "$pasta/pequeno$j"
  done
  copia copia_quente
  [ $frio = 1 ] || continue
  for j in "${!binarios[@]}"; do
    esvazia
    gerar "frio$j" "${binarios[$j]}" "$pasta/grande.json" "$pasta/saida$j"
  done
  rm -rf "$pasta/copia"
  esvazia
  copia copia_frio
done

for j in "${!binarios[@]}"; do
  cmp -s <(cat "$pasta/saida0"/*) <(cat "$pasta/saida$j"/*) ||
    echo "Aviso: ${binarios[$j]} escreveu bytes diferentes de ${binarios[0]}." >&2
done
mediana() { [ -s "$1" ] && cut -d' ' -f1 "$1" | sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}' || echo 0; }
pico() { cut -d' ' -f2 "$1" | sort -n | tail -n 1; }
entrada=$(stat -c %s "$pasta/grande.json")
saida=$(cat "$pasta/saida0"/* | wc -c)
echo "$produtos produtos, $modelo, medianas de $repeticoes; entrada $((entrada / 1000000)) MB," \
  "saída $((saida / 1000000)) MB em $(find "$pasta/saida0" -type f | wc -l) arquivos"
awk -v q="$(mediana "$pasta/t.copia_quente")" -v f="$(mediana "$pasta/t.copia_frio")" 'BEGIN {
  printf "cópia + sync: quente %8.0f ms", q / 1e6
  if (f > 0) printf "   frio %8.0f ms", f / 1e6
  printf "\n" }'
for j in "${!binarios[@]}"; do
  awk -v nome="${binarios[$j]}" -v q="$(mediana "$pasta/t.quente$j")" -v f="$(mediana "$pasta/t.frio$j")" \
    -v cq="$(mediana "$pasta/t.copia_quente")" -v cf="$(mediana "$pasta/t.copia_frio")" \
    -v p="$(mediana "$pasta/t.pequeno$j")" -v m="$(pico "$pasta/t.quente$j")" \
    -v limite=$((2 * (entrada + saida))) 'BEGIN {
    printf "%s\n  gerar: quente %8.0f ms (%.1f× a cópia)", nome, q / 1e6, q / cq
    if (f > 0) printf "   frio %8.0f ms (%.1f× a cópia)", f / 1e6, f / cf
    printf "\n  crescimento de 1/10 para todos os produtos: %.1f×\n", q / p
    printf "  pico %.0f MB; 2 × (entrada + saída) = %.0f MB\n", m * 1024 / 1e6, limite / 1e6 }'
  [ "$j" = 0 ] || awk -v a="$(mediana "$pasta/t.quente0")" -v b="$(mediana "$pasta/t.quente$j")" \
    'BEGIN { printf "  quente: %.2f× o tempo do primeiro binário\n", b / a }'
done
