#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Serves the web build on this machine: bash scripts/serve-web.sh [PORT] [DIR]
# (port 8000 and build-web/site by default; PORT 0 takes a free one and says
# which). A browser that accepts gzip gets each file's .gz copy, made by
# scripts/web.sh, with Content-Encoding: gzip; .wasm goes as
# application/wasm, which the browser needs to compile it while it arrives.
# Python's standard library only; it listens on 127.0.0.1 alone.
set -euo pipefail
cd "$(dirname "$0")/.."
port=${1:-8000}
site=${2:-build-web/site}
[ -f "$site/index.html" ] || {
  echo "no web build in $site: bash scripts/web.sh" >&2
  exit 1
}
exec python3 - "$port" "$site" <<'EOF'
import email.utils
import http.server
import os
import sys

port, site = int(sys.argv[1]), os.path.realpath(sys.argv[2])


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".wasm": "application/wasm",
        ".js": "text/javascript",
        ".json": "application/json",
        ".webmanifest": "application/manifest+json",
        ".data": "application/octet-stream",
        ".mp3": "audio/mpeg",
    }

    def __init__(self, *args, **kwargs):
        super().__init__(*args, directory=site, **kwargs)

    def accepts_gzip(self):
        header = self.headers.get("Accept-Encoding", "")
        for part in header.split(","):
            name, _, quality = part.strip().partition(";")
            if name.strip().lower() in ("gzip", "*"):
                q = quality.strip()
                return not (q.startswith("q=") and float(q[2:] or 0) == 0)
        return False

    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            path = os.path.join(path, "index.html")
        packed = path + ".gz"
        if (not os.path.isfile(path) or not os.path.isfile(packed)
                or not self.accepts_gzip()):
            return super().send_head()
        try:
            f = open(packed, "rb")
        except OSError:
            return super().send_head()
        size = os.fstat(f.fileno()).st_size
        # Dated by the file itself, so a browser that has it asks whether
        # it changed and gets a bodiless "not modified" when it has not.
        modified = email.utils.formatdate(os.stat(path).st_mtime, usegmt=True)
        since = self.headers.get("If-Modified-Since")
        if since is not None:
            try:
                unchanged = (email.utils.parsedate_to_datetime(since).timestamp()
                             >= int(os.stat(path).st_mtime))
            except (TypeError, ValueError, IndexError, OverflowError):
                unchanged = False
            if unchanged:
                f.close()
                self.send_response(304)
                self.send_header("Last-Modified", modified)
                self.send_header("Vary", "Accept-Encoding")
                self.end_headers()
                return None
        self.send_response(200)
        self.send_header("Content-Type", self.guess_type(path))
        self.send_header("Content-Encoding", "gzip")
        self.send_header("Content-Length", str(size))
        self.send_header("Last-Modified", modified)
        self.send_header("Vary", "Accept-Encoding")
        self.end_headers()
        return f

    def end_headers(self):
        # The page and its worker must be checked on every visit; the
        # worker's cache, versioned by the build, keeps the rest.
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def log_message(self, format, *args):
        sys.stderr.write("%s %s\n" % (self.log_date_time_string(), format % args))


server = http.server.ThreadingHTTPServer(("127.0.0.1", port), Handler)
print("serving %s at http://127.0.0.1:%d/" % (site, server.server_address[1]),
      flush=True)
try:
    server.serve_forever()
except KeyboardInterrupt:
    pass
EOF
