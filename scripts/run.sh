#!/usr/bin/env bash
# Builds the program and starts it on a demo embedded database beside the executable.
# The demo files are created only when absent, so a second run keeps what the first one left.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh

build="${GAVINET_BUILD_DIR:-build}"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGAVINET_BUILD_TESTS=OFF -DGAVINET_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target Gavinet gavinet-criar-banco

appdir="$build/src/app"
mkdir -p "$appdir/bdados"
[ -f "$appdir/bdados/GAVINET.FDB" ] || "$build/tools/gavinet-criar-banco" principal "$appdir/bdados/GAVINET.FDB"
[ -f "$appdir/bdados/ACESSO.FDB" ] || "$build/tools/gavinet-criar-banco" acesso "$appdir/bdados/ACESSO.FDB"
# The user database path is not resolved from the executable's folder: it is written whole.
[ -f "$appdir/Parametros.ini" ] ||
  sed "s|^USER=.*\r\$|USER=$(cd "$appdir" && pwd)/bdados/ACESSO.FDB\r|" demo/Parametros.ini > "$appdir/Parametros.ini"
[ -f "$appdir/Gavinet.Ini" ] || cp demo/Gavinet.Ini "$appdir/Gavinet.Ini"

exec "$appdir/Gavinet" "$@"
