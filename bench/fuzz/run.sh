#!/usr/bin/env bash
# Fuzzes the launcher's request handling with libFuzzer under ASan and UBSan
# for a bounded time, starting from the black-box request table, and prints the
# executions it ran. A finding stops it and leaves crash-* in build-fuzz/.
# Usage: bash bench/fuzz/run.sh [seconds, default 60]
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:-60}

command -v clang++ >/dev/null || { echo "needs clang (apt-get install clang)"; exit 2; }
bash scripts/deps.sh --build-only
CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF \
  -DWAYLOOM_SANITIZE=ON -DWAYLOOM_FUZZ=ON >/dev/null
cmake --build build-fuzz -j2 --target fuzz_requests

# Seeds are rewritten each run; what the fuzzer finds stays in corpus/.
rm -rf build-fuzz/seeds
node bench/fuzz/seed.mjs build-fuzz/seeds
mkdir -p build-fuzz/corpus
cd build-fuzz
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
status=0
./bench/fuzz/fuzz_requests -max_total_time="$seconds" -max_len=8192 -timeout=20 -print_final_stats=1 \
  corpus seeds >fuzz.log 2>&1 || status=$?
grep -E '^(#[0-9]+[[:space:]]+(INITED|DONE)|broken:|==[0-9]+==ERROR)' fuzz.log || true
awk '/stat::number_of_executed_units/ { runs = $2 } /stat::average_exec_per_sec/ { rate = $2 }
  END { printf "fuzzed %s s: %d executions (%d/s)\n", "'"$seconds"'", runs, rate }' fuzz.log
if [ "$status" -ne 0 ]; then echo "finding: see build-fuzz/fuzz.log and build-fuzz/crash-*"; exit 1; fi
echo "no finding"
