#!/usr/bin/env bash
# Installs the build into a scratch folder and builds the Debian package, then
# checks what a desktop and dpkg would see.
#   verifica-instalacao.sh BUILD_DIR COM_JANELA(ON|OFF)
set -euo pipefail
build=$1
com_janela=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
falha() { echo "FALHA: $*" >&2; exit 1; }

DESTDIR="$tmp/raiz" cmake --install "$build" --prefix /usr >/dev/null
raiz="$tmp/raiz/usr"
[ -x "$raiz/lib/orbitra-cargabal/cargabal" ] || falha "cargabal não foi instalado"
[ "$(readlink "$raiz/bin/cargabal")" = ../lib/orbitra-cargabal/cargabal ] ||
  falha "bin/cargabal não aponta para a pasta do programa"
[ -f "$tmp/raiz/etc/orbitra-cargabal/arquivo.ini" ] ||
  falha "o arquivo de configuração do sistema não foi para /etc"
modelos=$("$raiz/bin/cargabal" modelos) || falha "cargabal instalado não roda"
grep -q "^modFilizola" <<<"$modelos" || falha "cargabal modelos"
[ -f "$raiz/share/orbitra-cargabal/notificacao.sql" ] || falha "falta notificacao.sql"
unidade="$raiz/lib/systemd/system/orbitra-cargabal-exportar.service"
[ -f "$unidade" ] || falha "falta a unidade do systemd"
grep -qx 'ExecStart=/usr/lib/orbitra-cargabal/cargabal exportar --acompanhar $OPCOES' "$unidade" ||
  falha "ExecStart da unidade não aponta para o programa instalado"
[ -z "$(find "$tmp/raiz" -path '*.wants/*')" ] || falha "a unidade foi instalada ativada"
if command -v systemd-analyze >/dev/null; then
  # Checked against the program of this install: the real path does not exist here.
  sed "s|/usr/lib/orbitra-cargabal/cargabal|$raiz/lib/orbitra-cargabal/cargabal|" "$unidade" \
    >"$tmp/orbitra-cargabal-exportar.service"
  systemd-analyze verify "$tmp/orbitra-cargabal-exportar.service" ||
    falha "systemd-analyze verify recusa a unidade"
fi
if [ "$com_janela" = ON ]; then
  [ -x "$raiz/lib/orbitra-cargabal/OrbitraCargaBal" ] || falha "OrbitraCargaBal não foi instalado"
  [ -L "$raiz/bin/OrbitraCargaBal" ] || falha "falta o link bin/OrbitraCargaBal"
  desktop="$raiz/share/applications/orbitra-cargabal.desktop"
  [ -f "$desktop" ] || falha "falta a entrada .desktop"
  desktop-file-validate "$desktop" || falha "entrada .desktop inválida"
  grep -q '^Exec=OrbitraCargaBal$' "$desktop" || falha "Exec da entrada .desktop"
  [ -f "$raiz/share/icons/hicolor/scalable/apps/orbitra-cargabal.svg" ] || falha "falta o ícone"
fi

(cd "$build" && cpack -B "$tmp/pacote" >/dev/null) || falha "cpack falhou"
deb=$(ls "$tmp"/pacote/*.deb)
depende=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depende"
esperados=(libicu72 libpq5 libsimpleini1)
if [ "$com_janela" = ON ]; then esperados+=(libqt6widgets6); fi
if grep -q curl_easy_init <(nm -D "$raiz/lib/orbitra-cargabal/cargabal" 2>/dev/null); then
  esperados+=(libcurl4)
fi
for p in "${esperados[@]}"; do
  grep -q "\b$p\b" <<<"$depende" || falha "o pacote não depende de $p"
done
conteudo=$(dpkg-deb -c "$deb")
grep -q './usr/lib/orbitra-cargabal/cargabal' <<<"$conteudo" || falha "conteúdo do pacote"
grep -q ' ./etc/orbitra-cargabal/arquivo.ini$' <<<"$conteudo" ||
  falha "o pacote não traz /etc/orbitra-cargabal/arquivo.ini"
grep -q ' ./usr/lib/systemd/system/orbitra-cargabal-exportar.service$' <<<"$conteudo" ||
  falha "o pacote não traz a unidade do systemd"
grep -q ' ./usr/share/orbitra-cargabal/notificacao.sql$' <<<"$conteudo" ||
  falha "o pacote não traz notificacao.sql"
# Nothing in the package enables or starts the service.
! dpkg-deb -I "$deb" postinst >/dev/null 2>&1 || falha "o pacote tem postinst"
[ "$(dpkg-deb -I "$deb" conffiles)" = /etc/orbitra-cargabal/arquivo.ini ] ||
  falha "/etc/orbitra-cargabal/arquivo.ini não é um arquivo de configuração do pacote"
echo "1 passed, 0 failed"
