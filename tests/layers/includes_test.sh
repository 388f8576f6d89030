#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Compiles one include per case with exactly the include folders of a
# library and checks that it builds where the layers allow it and fails, for
# want of the header, where they do not.
#
#   includes_test.sh CXX CASES-FILE
#
# Each line of CASES-FILE: LIBRARY HEADER yes|no DIR:DIR:...
set -uo pipefail
cxx=$1
cases=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
while read -r library header may dirs; do
  flags=()
  IFS=: read -ra list <<<"$dirs"
  for dir in "${list[@]}"; do flags+=(-I "$dir"); done
  echo "#include \"$header\"" >"$scratch/probe.cpp"
  if (cd "$scratch" && "$cxx" -std=c++17 -fsyntax-only "${flags[@]}" \
      probe.cpp) >"$scratch/out" 2>&1; then
    built=yes
  else
    built=no
  fi
  if [ "$built" = "$may" ]; then
    if [ "$may" = yes ]; then
      echo "ok: $library may include $header"
    else
      echo "ok: $library may not include $header"
    fi
  elif [ "$may" = yes ]; then
    echo "FAILED: $library cannot include $header:"
    head -5 "$scratch/out"
    failures=$((failures + 1))
  else
    echo "FAILED: $library can include $header, a layer it must not see"
    failures=$((failures + 1))
  fi
  # A refused include must fail on the header itself, not on something else.
  if [ "$built" = no ] && [ "$may" = no ] &&
     ! grep -q "${header}.*\(No such file\|not found\)" "$scratch/out"; then
    echo "FAILED: $library's include of $header failed for another reason:"
    head -5 "$scratch/out"
    failures=$((failures + 1))
  fi
done <"$cases"
[ "$failures" -eq 0 ] || { echo "$failures case(s) failed"; exit 1; }
echo "every include points down"
