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

# Chromium, node 18 or later and npm 7 or later, from Debian where the
# machine has none.
bash scripts/deps.sh --web-tests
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
# README says, by scripts/serve-web.sh on a port it picks.
mkdir -p "$work/site"
ln -s "$web/site"/* "$work/site/"
ln -s "$root/tests/web/march.keys" "$root/tests/golden/title.keys" \
  "$root/tests/web/records.keys" "$work/site/"
mkfifo "$work/served"
bash scripts/serve-web.sh 0 "$work/site" >"$work/served" 2>"$work/http.log" &
server=$!
# Its first line says where it listens once it does.
read -r -t 60 line <"$work/served" || true
url=${line##* }
case $url in http://127.0.0.1:*/) ;; *)
  echo "FAILED: scripts/serve-web.sh did not start: $line" >&2
  cat "$work/http.log" >&2
  exit 1
  ;;
esac

# The server sends each file's .gz copy to a browser that takes gzip, byte
# for byte, and the file itself to one that does not.
served_compressed() {
  python3 - "$url" "$work/site" <<'EOF'
import os, sys, urllib.request
url, site = sys.argv[1:]
for name, kind in (("sorvelin.wasm", "application/wasm"),
                   ("sorvelin.data", "application/octet-stream"),
                   ("sorvelin.js", "text/javascript"), ("", "text/html")):
    path = os.path.join(site, name or "index.html")
    for encoding, body in (("gzip, deflate, br", path + ".gz"),
                           ("identity", path)):
        request = urllib.request.Request(url + name,
                                         headers={"Accept-Encoding": encoding})
        with urllib.request.urlopen(request) as reply:
            got = reply.read()
            want = open(body, "rb").read()
            said = reply.headers.get("Content-Encoding")
            assert said == ("gzip" if body.endswith(".gz") else None), (name, said)
            assert reply.headers.get("Content-Type").startswith(kind), (
                name, reply.headers.get("Content-Type"))
            assert int(reply.headers["Content-Length"]) == len(want), name
            assert got == want, (name, encoding, len(got), len(want))
EOF
}
check served_compressed
check env SORVELIN_SITE_URL="$url" SORVELIN_SITE_DIR="$work/site" \
  SORVELIN_NATIVE="$native" SORVELIN_MATERIAL_DIR="$web/native" \
  node --test tests/web/page_test.js
exit $failed
