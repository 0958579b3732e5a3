#!/usr/bin/env bash
# Builds the fuzz targets of the parsers of outside input (clang, libFuzzer, ASan, UBSan)
# into build-fuzz and runs each for the given number of seconds (default 60).
#   scripts/fuzz.sh [seconds-per-target]
# A crash, a hang, a sanitizer report or a broken property fails the command; the input
# that did it is left in build-fuzz/findings/<target>/.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-60}"
targets=(fuzz_barcode fuzz_ini fuzz_sql_pruner fuzz_sql_params fuzz_ncm fuzz_report_definition)

scripts/deps.sh
# libFuzzer's runtime comes with clang's sanitizer runtimes.
packages=(clang libclang-rt-14-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

build=build-fuzz
cmake -S fuzz -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)"

# The seed corpora are copied so a run's new inputs never land in the repository.
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
# Leak reports would come from the client library's and Qt's process-lifetime caches.
export ASAN_OPTIONS="detect_leaks=0:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:${UBSAN_OPTIONS:-}"

failed=()
for t in "${targets[@]}"; do
  mkdir -p "$scratch/$t/corpus" "$scratch/$t/tmp" "$build/findings/$t"
  cp fuzz/corpus/"$t"/* "$scratch/$t/corpus/"
  echo "== $t: ${seconds}s"
  # The barcode target's demo database goes to the scratch folder too.
  if TMPDIR="$scratch/$t/tmp" "$build/$t" "$scratch/$t/corpus" \
      -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 \
      -artifact_prefix="$build/findings/$t/" >"$scratch/$t.log" 2>&1; then
    grep -E '^(Done|stat::number_of_executed_units|stat::peak_rss_mb|fuzz_barcode:)' "$scratch/$t.log" || true
  else
    tail -n 60 "$scratch/$t.log"
    failed+=("$t")
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "Fuzzing failed: ${failed[*]} (inputs in $build/findings/)" >&2
  exit 1
fi
echo "Fuzzing passed: ${targets[*]}"
