#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fuzzes the platform's picture and sound loading with libFuzzer (clang,
# AddressSanitizer, UBSan): each input is loaded as a picture, cut as two
# sprite sheets, drawn every way the game draws, and loaded and played as a
# sound, headless with the mixer on SDL's dummy audio driver.
#
#   scripts/robust-fuzz.sh                    10^6 executions (~15 min)
#   scripts/robust-fuzz.sh --runs 10000       a short run, as CI does
#   scripts/robust-fuzz.sh --seconds 3600     an hour instead of a count
#   options: --dir BUILD_DIR (default build-fuzz; a clang build made here;
#            $SORVELIN_FUZZ_DIR, when set, instead)
#            --built BUILD_DIR (an existing clang build; nothing is built)
#            --jobs N (parallel fuzzing processes, each doing --runs)
#
# The corpus grows in BUILD_DIR/fuzz-corpus across runs (seeded with small
# generated BMP, PNG, JPEG and WAV files); findings are written to
# BUILD_DIR/fuzz-findings/ and make the script fail. Reproduce one with
#   BUILD_DIR/tests/fuzz/picture_sound_fuzz BUILD_DIR/fuzz-findings/crash-...
# Exits 77 (skipped) when clang or its fuzzer runtime is not installed.
set -euo pipefail
cd "$(dirname "$0")/.."
src=$PWD
dir=build-fuzz
built=""
runs=1000000
seconds=0
jobs=1
while [ $# -gt 0 ]; do
  case "$1" in
    --dir) dir=$2; shift 2 ;;
    --built) built=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --seconds) seconds=$2; runs=-1; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    *) echo "unknown option $1 (see the comment at the top)"; exit 2 ;;
  esac
done

# SORVELIN_FUZZ_DIR names one clang build for every suite that fuzzes (CI's
# plain and sanitizer suites share it instead of building it twice).
[ -n "${SORVELIN_FUZZ_DIR:-}" ] && dir=$SORVELIN_FUZZ_DIR
launcher=()
command -v ccache >/dev/null &&
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
if [ -n "$built" ]; then
  dir=$built
else
  if ! command -v clang++ >/dev/null ||
     ! ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a \
       >/dev/null 2>&1; then
    echo "SKIP: clang++ or libFuzzer missing (apt-get install clang" \
         "libclang-rt-14-dev)"
    exit 77
  fi
  cmake -S "$src" -B "$dir" -DCMAKE_C_COMPILER=clang \
    -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DSORVELIN_BENCH=OFF "${launcher[@]}" >"$dir.configure.log" 2>&1 ||
    { cat "$dir.configure.log"; exit 1; }
  cmake --build "$dir" -j"$(nproc)" --target picture_sound_fuzz fuzz_seeds \
    >"$dir.build.log" 2>&1 || { tail -50 "$dir.build.log"; exit 1; }
fi
dir=$(cd "$dir" && pwd)
fuzzer=$dir/tests/fuzz/picture_sound_fuzz
seeds=$dir/fuzz-seeds
corpus=$dir/fuzz-corpus
findings=$dir/fuzz-findings
mkdir -p "$seeds" "$corpus" "$findings"
stamp=$dir/fuzz-started
touch "$stamp"
"$dir/tests/fuzz/fuzz_seeds" "$seeds"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:allocator_may_return_null=1
export LSAN_OPTIONS=suppressions=$src/tests/sanitizer/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
limit=(-runs="$runs")
[ "$seconds" -gt 0 ] && limit=(-max_total_time="$seconds")

status=0
pids=()
for job in $(seq 1 "$jobs"); do
  # The platform's one-line messages on stderr are closed off
  # (-close_fd_mask=2); libFuzzer and the sanitizers still report.
  "$fuzzer" "${limit[@]}" -max_len=65536 -timeout=20 -rss_limit_mb=3072 \
    -close_fd_mask=2 -print_final_stats=1 -seed="$job" \
    -artifact_prefix="$findings/" "$corpus" "$seeds" \
    >"$dir/fuzz-$job.log" 2>&1 &
  pids+=($!)
done
for pid in "${pids[@]}"; do wait "$pid" || status=1; done
for job in $(seq 1 "$jobs"); do
  grep -E "^(Done|stat::number_of_executed_units|stat::peak_rss_mb)|ERROR|SUMMARY|Test unit written" \
    "$dir/fuzz-$job.log" || true
done
found=$(find "$findings" -type f -newer "$stamp" | wc -l)
echo "new findings: $found (in $findings)"
if [ "$status" -ne 0 ] || [ "$found" -ne 0 ]; then
  echo "FAILED: the fuzzer found a problem; the log is $dir/fuzz-*.log"
  exit 1
fi
echo "fuzzing clean"
