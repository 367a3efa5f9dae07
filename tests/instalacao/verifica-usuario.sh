#!/usr/bin/env bash
# Installs the build as root would, into a scratch prefix that the user cannot
# write, and runs the installed programs as an ordinary user with a scratch
# home: the "Instalado" tests from inside the installation's program folder,
# the "Portatil" ones from a copy in a folder the user owns.
#   verifica-usuario.sh BUILD_DIR PROGRAMA_DE_TESTE
# Run as root, the user is the owner of the test PostgreSQL cluster (who can
# reach its socket), else nobody; run as anyone else, that user, with the
# program folder made read-only.
set -euo pipefail
build=$1
programa=$2
tmp=$(mktemp -d)
trap 'chmod -R u+w "$tmp" 2>/dev/null; rm -rf "$tmp"' EXIT
chmod 755 "$tmp"
cd "$tmp"

raiz_usuario=0
if [ "$(id -u)" -eq 0 ]; then
  raiz_usuario=1
  usuario=nobody
  if [ -n "${ORBITRA_TEST_PGHOST:-}" ]; then usuario=$(stat -c %U "$ORBITRA_TEST_PGHOST"); fi
  como() { runuser -u "$usuario" -- "$@"; }
else
  usuario=$(id -un)
  como() { "$@"; }
fi
# The tests read fixtures from the source folder.
if [ -n "${ORBITRA_PRECISA_LER:-}" ] && ! como test -r "$ORBITRA_PRECISA_LER"; then
  echo "ignorado: o usuário $usuario não alcança $ORBITRA_PRECISA_LER"
  exit 0
fi

prefixo=$tmp/prefixo
cmake --install "$build" --prefix "$prefixo" >/dev/null
pasta=$prefixo/lib/orbitra-cargabal
cp "$programa" "$pasta/"
chmod -R a+rX "$prefixo"
sistema=$prefixo/etc/orbitra-cargabal/arquivo.ini
portatil=$tmp/portatil
mkdir "$portatil"
cp "$pasta/cargabal" "$programa" "$portatil/"
casa=$tmp/casa
runtime=$tmp/runtime
mkdir -m 700 "$casa" "$runtime"
# The tests write the system file as the administrator would; the folders
# stay out of the user's reach.
if [ $raiz_usuario = 1 ]; then
  chown "$usuario" "$sistema" "$casa" "$runtime"
  chown -R "$usuario" "$portatil"
else
  chmod a-w "$pasta"
fi

ambiente=(env -i PATH=/usr/bin:/bin HOME="$casa" XDG_RUNTIME_DIR="$runtime" LANG=C.UTF-8
  LC_ALL=C.UTF-8 QT_QPA_PLATFORM=offscreen)
for v in ORBITRA_TEST_PGHOST ORBITRA_TEST_PGUSER CI ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS; do
  if [ -n "${!v:-}" ]; then ambiente+=("$v=${!v}"); fi
done

falhou=0
for caso in "$pasta:Instalado.*" "$portatil:Portatil.*"; do
  como "${ambiente[@]}" "${caso%%:*}/$(basename "$programa")" --gtest_filter="${caso#*:}" \
    >"$tmp/saida" 2>&1 || falhou=1
  cat "$tmp/saida"
  # With the test database at hand, every test must have run.
  if [ -n "${ORBITRA_TEST_PGHOST:-}" ] && grep -q '^\[  SKIPPED \]' "$tmp/saida"; then falhou=1; fi
done
exit $falhou
