#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Downloads and unpacks Debian's source of each PACKAGE into DIR, the newest
# version whose files can all be had: the archive's mirrors drop the files
# of a version once a point release replaces it, and keep no files for some
# security updates, so no version is named here. Prints "PACKAGE VERSION"
# for each source taken.
#   bash scripts/fetch-sources.sh DIR PACKAGE...
set -euo pipefail
dir=$1
shift
mkdir -p "$dir"
cd "$dir"

# versions PACKAGE: the versions apt knows of PACKAGE's source, newest first.
versions() {
  local sorted=() v i j
  while read -r v; do
    i=${#sorted[@]}
    sorted+=("$v")
    while [ "$i" -gt 0 ] && dpkg --compare-versions "${sorted[i - 1]}" lt "$v"; do
      j=$((i - 1))
      sorted[i]=${sorted[j]}
      sorted[j]=$v
      i=$j
    done
  done < <(apt-cache showsrc "$1" 2>/dev/null |
    awk -v p="$1" '/^Package: / { ok = ($2 == p) } ok && /^Version: / { print $2 }' |
    sort -u)
  [ ${#sorted[@]} -eq 0 ] || printf '%s\n' "${sorted[@]}"
}

for p in "$@"; do
  taken=""
  tried=()
  while read -r v; do
    # One file that fails to download makes apt-get source keep the rest,
    # so each try has a folder of its own.
    rm -rf "try-$p"
    mkdir "try-$p"
    if (cd "try-$p" && apt-get source -qq --download-only "$p=$v" >log 2>&1); then
      rm "try-$p/log"
      mv "try-$p"/* .
      rmdir "try-$p"
      taken=$v
      break
    fi
    tried+=("$v")
  done < <(versions "$p")
  rm -rf "try-$p"
  if [ -z "$taken" ]; then
    echo "no source of $p could be downloaded (tried: ${tried[*]:-none}; is" \
      "there a deb-src entry? bash scripts/deps.sh --deb-src)" >&2
    exit 1
  fi
  dsc=${p}_${taken#*:}.dsc
  dpkg-source -x "$dsc" >/dev/null 2>&1
  echo "$p $taken"
done
