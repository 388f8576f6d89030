#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The web build's figures, measured from outside (after bash scripts/web.sh):
#   - sizes of what a browser downloads, plain and gzip-compressed;
#   - navigation to the first frame, and the frame rate over a march in
#     headless Chromium (tests/web/figures.js);
#   - the whole autoplayed game under node against the native build.
#
#   scripts/web-figures.sh [MARCH_SECONDS]      (default 60)
#
# Figures move with the machine's load; run it on a quiet machine.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
web=$root/build-web
site=$web/site
seconds=${1:-60}
[ -f "$site/sorvelin.wasm" ] || {
  echo "$0: no web build in $site; run bash scripts/web.sh first" >&2
  exit 2
}
export NODE_PATH=/usr/share/nodejs

echo "== Sizes (bytes)"
total=0
total_gz=0
for f in index.html page_texts.js page.js sorvelin.js sorvelin.wasm sorvelin.data; do
  plain=$(stat -c %s "$site/$f")
  gz=$(stat -c %s "$site/$f.gz")
  total=$((total + plain))
  total_gz=$((total_gz + gz))
  printf '%-15s %10d  gzip %10d\n' "$f" "$plain" "$gz"
done
printf '%-15s %10d  gzip %10d\n' "all" "$total" "$total_gz"
printf '%-15s %10d\n' "fonts (cut)" \
  "$(($(stat -c %s "$web/fonts/sorvelin-mincho-subset.ttf") + $(stat -c %s "$web/fonts/sorvelin-gothic-subset.ttf")))"

echo "== In headless Chromium"
(cd tests/web && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund \
  --loglevel=error >/dev/null)
# Served as the README says, with the compressed copies.
served=$(mktemp -u)
mkfifo "$served"
bash scripts/serve-web.sh 0 "$site" >"$served" 2>/dev/null &
server=$!
trap 'kill $server 2>/dev/null || true; rm -f "$served"' EXIT
read -r -t 60 line <"$served"
SORVELIN_NATIVE=$web/native/sorvelin SORVELIN_MATERIAL_DIR=$web/native \
  node tests/web/figures.js "${line##* }" "$seconds"

echo "== The whole autoplayed game, seed 1"
native=$(cd "$web/native" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
  ./sorvelin --headless --autoplay --seed 1 | tail -n1)
wasm=$(node --no-experimental-fetch "$site/sorvelin.js" --headless --autoplay \
  --seed 1 | tail -n1)
echo "native: $native"
echo "node:   $wasm"
python3 - "$native" "$wasm" <<'EOF'
import re, sys
fps = [float(re.search(r"frames per second: ([0-9.]+)", s).group(1)) for s in sys.argv[1:]]
print("node / native: %.0f %%" % (100 * fps[1] / fps[0]))
EOF
