#!/usr/bin/env bash
# Builds the benchmarks (optimised), starts the loopback Firebird server and prints one
# "name: value" line per figure.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh --server --bench
scripts/test-server.sh start

build="${GAVINET_BENCH_BUILD_DIR:-build-bench}"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DGAVINET_BUILD_TESTS=OFF -DGAVINET_BUILD_BENCH=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target gavinet-bench-db >&2

export GAVINET_TEST_SERVER=127.0.0.1
export GAVINET_TEST_PASSWORD="${GAVINET_TEST_PASSWORD:-plumbtree}"
"$build/bench/gavinet-bench-db"
