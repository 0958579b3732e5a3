#!/usr/bin/env bash
# Builds the Debian package and tries it as a station would: a Release build of the program
# and gavinet-criar-banco only (no tests) in its own folder, cpack -G DEB, lintian (no errors
# allowed), then the package unpacked into a scratch root (dpkg -x), the README's shared-server
# recipe run with its binaries against the test suite's private Firebird server, and the
# installed program started on a virtual X display: the main window opens, F1 opens the exit
# window, a scanned box is posted. A screenshot of the exit window is kept.
#
# GAVINET_PKG_BUILD_DIR  build folder (default build-pkg)
# GAVINET_PKG_SCREENSHOT where the screenshot goes (default <build folder>/saida-instalado.png)
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh --server --test --package
build="${GAVINET_PKG_BUILD_DIR:-build-pkg}"
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
# Debian's build flags, as a package built by debhelper gets them: the hardening options
# (stack protector, fortified functions, read-only relocations bound at start).
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DGAVINET_BUILD_TESTS=OFF -DGAVINET_BUILD_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" \
  -DCMAKE_SHARED_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" \
  "${launcher[@]}" >/dev/null
cmake --build "$build" -j"$(nproc)"
rm -f "$build"/gavinet_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb="$(ls "$build"/gavinet_*_amd64.deb)"
echo "== $deb"
dpkg-deb -I "$deb"
echo "== lintian"
lintian --fail-on error "$deb" || { echo "lintian reports errors" >&2; exit 1; }

scratch="$(mktemp -d /tmp/gavinet-pacote.XXXXXX)"
xvfb_pid="" program_pid=""
# The private server is stopped at the end only when this script started it.
server_root="${GAVINET_TEST_SERVER_ROOT:-/tmp/gavinet-fbserver-$(id -u)}"
server_was_running=no
[ -f "$server_root/server.pid" ] && kill -0 "$(cat "$server_root/server.pid")" 2>/dev/null && server_was_running=yes
cleanup() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  [ -f "$scratch/station/banco" ] && rm -f "$(cut -d: -f2- "$scratch/station/banco")"
  rm -rf "$scratch"
  [ "$server_was_running" = yes ] || scripts/test-server.sh stop
}
trap cleanup EXIT

dpkg -x "$deb" "$scratch/root"
version="$("$scratch/root/usr/bin/Gavinet" --version)"
[ "$version" = "Gavinet $(dpkg-deb -f "$deb" Version)" ] ||
  { echo "the program says '$version', the package $(dpkg-deb -f "$deb" Version)" >&2; exit 1; }
echo "== $version"

echo "== the shared-server recipe, with the package's binaries"
scripts/estacoes.sh "$scratch/root/usr" "$scratch/station"
eval "$(scripts/test-server.sh env)"
banco="$(cat "$scratch/station/banco")"

saidas() {
  printf "select count(*) from PROD_ESTOQUE_MOV where CODIGO_CXUNIT_MV = 123 and ENTSAI_MV = 'S';\n" |
    isql-fb -q -user SYSDBA -password "$GAVINET_TEST_PASSWORD" "$banco" | awk '/^ *[0-9]+ *$/ {n=$1} END {print n+0}'
}
[ "$(saidas)" = 0 ] || { echo "box 123 already has an exit" >&2; exit 1; }

echo "== the installed program on a virtual display"
# Xvfb chooses a free display itself and writes its number (looking for lock files races
# with anything else starting a display at the same moment).
Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x1024x24 3>"$scratch/display" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 200); do [ -s "$scratch/display" ] && break; sleep 0.1; done
[ -s "$scratch/display" ] || { echo "Xvfb did not start" >&2; exit 1; }
display=":$(head -1 "$scratch/display")"
export DISPLAY="$display"
env -u QT_QPA_PLATFORM -u GAVINET_CONFIG_DIR QT_QPA_PLATFORM=xcb HOME="$scratch/station/home" \
  XDG_CONFIG_HOME="$scratch/station/config" XDG_DATA_HOME="$scratch/station/data" \
  "$scratch/root/usr/bin/Gavinet" &
program_pid=$!

# A window found by name may not be mapped yet, and focusing it then fails: try until it is.
focar() {
  for _ in $(seq 300); do
    xdotool search --onlyvisible --name "$1" windowfocus --sync >/dev/null 2>&1 && return 0
    sleep 0.2
  done
  echo "window '$1' did not show" >&2
  return 1
}
focar '^Zelvar KRQ - Gavinet$'
xdotool key F1
focar 'Lançamento de Saída'
xdotool type --delay 20 123
xdotool key Return
for _ in $(seq 300); do [ "$(saidas)" = 1 ] && break; sleep 0.1; done
[ "$(saidas)" = 1 ] || { echo "the scan in the installed program was not posted" >&2; exit 1; }
sleep 1
shot="${GAVINET_PKG_SCREENSHOT:-$build/saida-instalado.png}"
mkdir -p "$(dirname "$shot")"
import -window root "$shot"
echo "== posted box 123 through the shared server; screenshot: $shot"

# Ends as closing it does (SIGTERM), with status 0.
kill -TERM "$program_pid"
status=0
wait "$program_pid" || status=$?
program_pid=""
[ "$status" = 0 ] || { echo "the installed program ended with status $status" >&2; exit 1; }
