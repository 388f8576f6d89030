#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds everything and runs the whole test suite.
# With --sanitize the build uses AddressSanitizer and UBSan (its own folder).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh --tests

dir=build-test
flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DSORVELIN_WERROR=ON)
if [ "${1:-}" = "--sanitize" ]; then
  dir=build-asan
  # -O1, as the sanitizers' own guides advise: a whole game costs half the
  # time of -O0's, and asserts stay on (Debug).
  flags=(-DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-g -O1"
    "-DCMAKE_C_FLAGS_DEBUG=-g -O1" -DSORVELIN_SANITIZE=ON -DSORVELIN_BENCH=OFF
    -DSORVELIN_WERROR=ON)
fi
# SORVELIN_MATERIAL_FROM names another build's Material of these same
# sources (CI: the plain build's) to copy instead of generating it again.
flags+=(-DSORVELIN_MATERIAL_FROM="${SORVELIN_MATERIAL_FROM:-}")
# SORVELIN_SHARED_TESTS=OFF leaves out the tests that do the same work in
# every build (CI: the sanitizer suite, which runs beside the plain one).
flags+=(-DSORVELIN_SHARED_TESTS="${SORVELIN_SHARED_TESTS:-ON}")
# Compiles go through ccache where it is there: CI builds the same sources
# in several folders and in a new clone each time. Paths under the clone are
# hashed relative to it, so another clone of the same sources hits too.
if command -v ccache >/dev/null; then
  export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=1
  flags+=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
# The Material generators run during the build, so these apply to it too.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/tests/sanitizer/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# JOBS: how many compiles and tests at once (default: one per core).
jobs=${JOBS:-$(nproc)}
cmake -S . -B "$dir" "${flags[@]}" >/dev/null
cmake --build "$dir" -j"$jobs"
ctest --test-dir "$dir" --output-on-failure -j"$jobs" --timeout 600
