#!/usr/bin/env bash
# The export of a large catalogue: `cargabal exportar` next to psql's \copy of
# the same product query, in one run on a throwaway cluster. Prints the
# median times, their ratio and the peak memory of each. Give several cargabal
# binaries (an old build and a new one) to measure them side by side; their
# files are compared byte for byte.
#   bench/exportar.sh [PRODUTOS] [REPETICOES] [MODELO] [CARGABAL...]
set -euo pipefail
raiz=$(cd "$(dirname "$0")/.." && pwd)
source "$raiz/scripts/lib/postgres.sh"
produtos=${1:-100000}
repeticoes=${2:-5}
modelo=${3:-Toledo}
shift $(($# < 3 ? $# : 3))
binarios=("$@")
[ ${#binarios[@]} -gt 0 ] || binarios=("${ORBITRA_BUILD_DIR:-$raiz/build}/cli/cargabal")
for b in "${binarios[@]}"; do
  [ -x "$b" ] || { echo "Construa antes: cmake --build BUILD --target cargabal_cli ($b)" >&2; exit 2; }
done

pasta=$(mktemp -d /tmp/orbitra-bench-exportar.XXXXXX)
chmod 755 "$pasta"
trap 'orbitra_pg_para "$pasta/pg"; rm -rf "$pasta"' EXIT
orbitra_pg_catalogo "$pasta/pg" "$produtos"

printf '[bd]\nhost=%s\nnome=orbitra\n' "$pasta/pg/sock" >"$pasta/arquivo.ini"
# The window's query with the parameter false, as the export sends it.
consulta="SELECT codproduto, descricao, preco, validade, 0 as Tecla, '' as Receita,
 '' as nutricional, g.codgrupo, g.nomegrupo, p.unidademedida, p.precofuturo
 FROM produto p INNER JOIN grupo g ON p.codgrupo=g.codgrupo
 WHERE (unidademedida='KG' OR unidademedida='KU') and p.inativo is not true
 and case when false is true then p.precofuturo > 0 else true end"
consulta=$(tr '\n' ' ' <<<"$consulta")

# mede NOME COMANDO...: appends "nanoseconds peak_kB" to $pasta/NOME.
mede() {
  local nome=$1; shift
  local inicio fim
  inicio=$(date +%s%N)
  /usr/bin/time -f '%M' -o "$pasta/mem" "$@" >/dev/null
  fim=$(date +%s%N)
  echo "$((fim - inicio)) $(tail -n 1 "$pasta/mem")" >>"$pasta/$nome"
}

for ((r = 0; r < repeticoes; r++)); do
  for j in "${!binarios[@]}"; do
    mkdir -p "$pasta/carga$j"
    mede "exportar$j" "${binarios[$j]}" exportar --ini "$pasta/arquivo.ini" --modelo "$modelo" \
      --destino "$pasta/carga$j"
    # The same export with the heap on transparent huge pages: the records are
    # ~1.7 kB each, and on virtual machines first-touch page faults dominate.
    mede "exportar_thp$j" env GLIBC_TUNABLES=glibc.malloc.hugetlb=1 "${binarios[$j]}" exportar \
      --ini "$pasta/arquivo.ini" --modelo "$modelo" --destino "$pasta/carga$j"
  done
  mede copy psql -X -q -h "$pasta/pg/sock" -U postgres -d orbitra \
    -c "\\copy ($consulta) to '$pasta/copy.txt'"
done

for j in "${!binarios[@]}"; do
  if ! diff -r -q "$pasta/carga0" "$pasta/carga$j" >/dev/null; then
    echo "Aviso: ${binarios[$j]} escreveu bytes diferentes de ${binarios[0]}." >&2
  fi
done

mediana() { cut -d' ' -f1 "$1" | sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
pico() { cut -d' ' -f2 "$1" | sort -n | tail -n 1; }
t_cop=$(mediana "$pasta/copy")
linhas=$(wc -l <"$pasta/copy.txt")
echo "Produtos exportados: $linhas de $produtos; modelo $modelo; arquivos: $(ls "$pasta/carga0")"
awk -v b="$t_cop" -v mb="$(pico "$pasta/copy")" -v r="$repeticoes" 'BEGIN {
  printf "psql \\copy:        %8.1f ms (mediana de %d)  pico %7.1f MB\n", b / 1e6, r, mb / 1024
}'
for j in "${!binarios[@]}"; do
  awk -v nome="${binarios[$j]}" -v a="$(mediana "$pasta/exportar$j")" -v b="$t_cop" \
    -v c="$(mediana "$pasta/exportar_thp$j")" -v ma="$(pico "$pasta/exportar$j")" -v n="$linhas" \
    -v r="$repeticoes" 'BEGIN {
    printf "%s\n", nome
    printf "  cargabal exportar: %8.1f ms (mediana de %d)  pico %7.1f MB  (%.0f bytes por produto)\n", a / 1e6, r, ma / 1024, ma * 1024 / n
    printf "  exportar (malloc em huge pages): %8.1f ms\n", c / 1e6
    printf "  razão exportar / \\copy: %.2f   (com huge pages: %.2f)\n", a / b, c / b
  }'
done
