#!/usr/bin/env bash
# Builds the program and its tests (with AddressSanitizer and UndefinedBehaviorSanitizer),
# starts a Firebird server instance and a Redmine of its own on 127.0.0.1, runs the whole test suite, then a short run of the fuzz targets.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh --server --test --redmine
# The tests' own Firebird server instance, stopped by its process id when this script ends.
server_env="$(scripts/test-server.sh start)"
eval "$server_env"
trap 'scripts/test-server.sh stop' EXIT
# The ticket tests' private Redmine, also stopped by its process id.
redmine_env="$(scripts/test-redmine.sh start)"
eval "$redmine_env"
trap 'scripts/test-redmine.sh stop || true; scripts/test-server.sh stop' EXIT

build="${GAVINET_TEST_BUILD_DIR:-build-test}"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug -DGAVINET_SANITIZE=ON -DGAVINET_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)"

export QT_QPA_PLATFORM=offscreen
# Leak reports would come from the client library's and Qt's process-lifetime caches.
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"
ctest --test-dir "$build" --output-on-failure -j"$(nproc)" --timeout 600

# The README's shared-server recipe, run with this build installed into a scratch prefix.
recipe_tmp="$(mktemp -d /tmp/gavinet-estacoes.XXXXXX)"
cmake --install "$build" --prefix "$recipe_tmp/usr" >/dev/null
scripts/estacoes.sh "$recipe_tmp/usr" "$recipe_tmp/station"
rm -f "$(cut -d: -f2- "$recipe_tmp/station/banco")"
rm -rf "$recipe_tmp"

# The Debian package: a Release build, cpack, lintian, then the package unpacked and tried on a
# virtual display against the recipe's shared server.
scripts/pacote.sh

# A short run of every parser's fuzz target; the long runs are done on demand.
scripts/fuzz.sh 20
