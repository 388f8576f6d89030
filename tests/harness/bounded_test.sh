# SPDX-License-Identifier: GPL-3.0-or-later
# Small inputs never cost unbounded memory or time: a long frame list, keys
# files that are not files or too large, and a Material folder of pictures
# each at the size cap.
source "$(dirname "$0")/lib.sh"

# A sanitizer build reserves terabytes of address space and runs slower;
# its address-space case is skipped and its time allowance is wider.
sanitized=no
# (Not `ldd | grep -q`: with pipefail, grep leaving early fails the pipe.)
case "$(ldd "$SORVELIN" 2>/dev/null)" in *libasan*) sanitized=yes ;; esac

# 400 copies of a range of a million frames: 4 kB of text. Kept as ranges,
# it costs nothing; expanded it took gigabytes.
list=$(python3 -c "print(','.join(['0-1000000'] * 400))")
if [ $sanitized = yes ]; then
  echo "SKIP: the address-space limit (sanitizer build)"
else
  (ulimit -v 200000; exec "$SORVELIN" --headless --seed 1 --frames 2 \
    --capture "$scratch/shots" --capture-frames "$list") 2>"$scratch/err"
  code=$?
  check "a 4 kB frame list runs within 200 MB of address space (exit $code)" test "$code" -eq 0
  check "and captures the frames it names" test -e "$scratch/shots/frame-000001.png"
  # Tighter limits: the pictures are decoded on the loader's one thread, and
  # memory that cannot be had refuses a picture, or the run, in a line;
  # never an abort (which threads starting and their malloc arenas caused).
  for limit in 100000 150000 60000; do
    (ulimit -v "$limit"; exec "$SORVELIN" --headless --seed 1 --frames 2 \
      --capture "$scratch/tight" --capture-frames 1) >/dev/null 2>"$scratch/err"
    code=$?
    if [ "$limit" -ge 100000 ]; then
      check "within $limit kB of address space: plays (exit $code)" test "$code" -eq 0
    else
      check "within $limit kB: no abort (exit $code)" test "$code" -ne 134
      check "... and what it could not do is said" grep -q "sorvelin: " "$scratch/err"
    fi
  done
fi

# Keys files that never end or never start: refused at once, not read or
# waited on; one past the size limit is refused before it is read.
mkfifo "$scratch/fifo.keys"
truncate -s 65M "$scratch/huge.keys"
for keys in /dev/zero "$scratch/fifo.keys" "$scratch/huge.keys"; do
  timeout 10 "$SORVELIN" --headless --frames 2 --keys "$keys" 2>"$scratch/err"
  code=$?
  check "$keys as --keys: refused at once with 255 (got $code)" test "$code" -eq 255
  check "$keys as --keys: says why" grep -qE "cannot read keys file: it (is a device|is a pipe|has 68157440 bytes, more than the 67108864)" "$scratch/err"
  sed "s/^/    /" "$scratch/err"
done

# Every picture of the Material at 4096x4096: past the budget they are
# refused by their headers, before decoding, each named in one line.
mkdir -p "$scratch/big"
cp -r Material "$scratch/big/"
python3 - "$scratch/big/Material" <<'PY'
import os, struct, sys, zlib
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
side = 4096
rows = b"".join(b"\0" + b"\x40\x80\xc0" * side for _ in range(side))
png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", side, side, 8, 2, 0, 0, 0))
       + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))
count = 0
for root, _, files in os.walk(sys.argv[1]):
    for name in files:
        if name.lower().endswith((".png", ".bmp", ".jpg")):
            open(os.path.join(root, name), "wb").write(png)
            count += 1
print(count, "pictures of", side, "x", side, file=sys.stderr)
PY
# Timed by the CPU it spends (user + system), which a loaded machine does
# not inflate the way it does wall time.
TIMEFORMAT='%R %U %S'
timing=$( { time (cd "$scratch/big" && "$SORVELIN" --headless --seed 1 --frames 30 \
  --dump-state "$scratch/big.json" >/dev/null 2>"$scratch/big.err"
  echo $? >"$scratch/big.code"); } 2>&1 )
code=$(cat "$scratch/big.code")
read -r wall user system <<<"$timing"
seconds=$(awk -v u="$user" -v s="$system" 'BEGIN { printf "%.2f", u + s }')
# The four pictures the budget lets in are decoded whole (256 MB, half of
# it the kernel's page faults): 2-2.6 s on a loaded machine. Decoding all
# of them would take over 15 s.
allowed=5
[ $sanitized = yes ] && allowed=20
echo "started and ran 30 frames: ${seconds}s of CPU, ${wall}s of wall time"
check "oversized pictures: the game still runs (exit $code)" test "$code" -eq 0
check "and starts in under ${allowed}s (${seconds}s)" awk -v s="$seconds" -v a=$allowed 'BEGIN { exit !(s < a) }'
refused=$(grep -c "would pass the 256 MB all pictures may take" "$scratch/big.err")
check "refused pictures are each named in one line ($refused)" \
  bash -c "[ $refused -ge 30 ] && grep 'would pass' '$scratch/big.err' | grep -q 'Material/'"
check "nothing but those lines" test "$(grep -vc 'would pass the 256 MB' "$scratch/big.err")" -eq 0
finish
