#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Every source file names its licence in its first lines, so a file copied
# out of the tree still says under what terms it may be passed on.
set -euo pipefail
cd "$1"
# Outside a git checkout (an unpacked source package) every such file counts.
sources() {
  if git rev-parse --show-toplevel >/dev/null 2>&1; then
    git ls-files -- '*.cpp' '*.h' '*.js' '*.py' '*.sh' '*.cmake' '*.html' \
      'CMakeLists.txt' '*/CMakeLists.txt' '.ci/run'
  else
    find src tools tests bench scripts web cmake .ci -type f \( -name '*.cpp' \
      -o -name '*.h' -o -name '*.js' -o -name '*.py' -o -name '*.sh' \
      -o -name '*.cmake' -o -name '*.html' -o -name CMakeLists.txt \
      -o -name run \) -not -path '*/node_modules/*'
    echo CMakeLists.txt
  fi
}
missing=$(sources |
  while read -r f; do
    head -n 3 "$f" | grep -q 'SPDX-License-Identifier: GPL-3.0-or-later' ||
      echo "$f"
  done)
if [ -n "$missing" ]; then
  echo "these files lack the line 'SPDX-License-Identifier: GPL-3.0-or-later':"
  echo "$missing"
  exit 1
fi
[ -f LICENSE ] || { echo "LICENSE is missing"; exit 1; }
grep -q 'GNU GENERAL PUBLIC LICENSE' LICENSE
grep -q 'Version 3' LICENSE
