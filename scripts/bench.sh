#!/usr/bin/env bash
# Builds the benchmarks (optimised), starts the loopback Firebird server and prints one
# "name: value" line per figure. GAVINET_BENCH_RUNS sets how many scans each median takes.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh --server --bench
# The tests' own Firebird server instance, stopped by its process id when this script ends.
server_env="$(scripts/test-server.sh start)"
eval "$server_env"
trap 'scripts/test-server.sh stop' EXIT

build="${GAVINET_BENCH_BUILD_DIR:-build-bench}"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DGAVINET_BUILD_TESTS=OFF -DGAVINET_BUILD_BENCH=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target gavinet-bench-db gavinet-bench-scan gavinet-bench-bare-window gavinet-bench-bare-station gavinet-bench-model gavinet-bench-grid \
  gavinet-bench-search gavinet-bench-reports Gavinet gavinet-criar-banco >&2

# The program starts on a demo database beside it, as after the README's run command.
appdir="$build/src/app"
mkdir -p "$appdir/bdados"
[ -f "$appdir/bdados/GAVINET.FDB" ] || "$build/tools/gavinet-criar-banco" principal "$appdir/bdados/GAVINET.FDB"
[ -f "$appdir/bdados/ACESSO.FDB" ] || "$build/tools/gavinet-criar-banco" acesso "$appdir/bdados/ACESSO.FDB"
[ -f "$appdir/Parametros.ini" ] || cp demo/Parametros.ini "$appdir/Parametros.ini"
[ -f "$appdir/Gavinet.Ini" ] || cp demo/Gavinet.Ini "$appdir/Gavinet.Ini"

export GAVINET_BENCH_PROGRAM="$PWD/$appdir/Gavinet"
export GAVINET_BENCH_BARE="$PWD/$build/bench/gavinet-bench-bare-window"
export GAVINET_BENCH_BARE_STATION="$PWD/$build/bench/gavinet-bench-bare-station"
"$build/bench/gavinet-bench-db"
"$build/bench/gavinet-bench-model"
"$build/bench/gavinet-bench-grid"
"$build/bench/gavinet-bench-search"
"$build/bench/gavinet-bench-scan"
"$build/bench/gavinet-bench-reports"
