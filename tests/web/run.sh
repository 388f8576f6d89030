#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The web build's tests: under node the wasm game gives the native game's
# dumps byte for byte; in Debian's headless Chromium the page works
# (page_test.js). Expects bash scripts/web.sh to have built build-web/.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
web=$root/build-web
native=$web/native/sorvelin
game=$web/site/sorvelin.js
[ -f "$game" ] && [ -x "$native" ] || {
  echo "build the web game first: bash scripts/web.sh" >&2
  exit 1
}
export NODE_PATH=/usr/share/nodejs

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
if ! dpkg-query -W -f='${Status}' chromium 2>/dev/null | grep -q "ok installed"; then
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq \
    --no-install-recommends chromium
fi
command -v npm >/dev/null || {
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq \
    --no-install-recommends npm
}
(cd tests/web && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund \
  --loglevel=error >/dev/null)

work=$(mktemp -d)
server=""
cleanup() {
  if [ -n "$server" ]; then kill "$server" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

failed=0
check() {
  if "$@"; then echo "ok: $*"; else
    echo "FAILED: $*"
    failed=1
  fi
}

# Under node: the same flags give the same dump as the native game. Node
# 18+ has a fetch the 3.1.6 runtime mistakes for a browser's.
same_dump() {
  local name=$1
  shift
  (cd "$web/native" &&
    SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$native" --headless "$@" \
      --dump-state "$work/$name-native.json" >/dev/null)
  node --no-experimental-fetch "$game" --headless "$@" \
    --dump-state "$work/$name-web.json" >"$work/$name-web.out"
  cmp "$work/$name-native.json" "$work/$name-web.json"
}
check same_dump autoplay --autoplay --seed 1
check same_dump keys --keys "$root/tests/web/march.keys" --seed 3 --frames 700
# The fonts' names and licences, and the credits the page links to.
check python3 tests/web/licences_test.py "$web"

# In the browser: the site and the keys files the tests name, served as the
# README says.
mkdir -p "$work/site"
ln -s "$web/site"/* "$work/site/"
ln -s "$root/tests/web/march.keys" "$root/tests/golden/title.keys" "$work/site/"
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
python3 -m http.server -d "$work/site" "$port" --bind 127.0.0.1 \
  >"$work/http.log" 2>&1 &
server=$!
for _ in $(seq 50); do
  python3 -c "import urllib.request as u; u.urlopen('http://127.0.0.1:$port/')" \
    2>/dev/null && break
  sleep 0.1
done
check env SORVELIN_SITE_URL="http://127.0.0.1:$port/" \
  SORVELIN_NATIVE="$native" SORVELIN_MATERIAL_DIR="$web/native" \
  node --test tests/web/page_test.js
exit $failed
