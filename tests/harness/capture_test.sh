# SPDX-License-Identifier: GPL-3.0-or-later
# --capture writes exactly the listed frames as 640x480 PNG files.
source "$(dirname "$0")/lib.sh"

"$SORVELIN" --headless --seed 1 --frames 30 --capture "$scratch/shots" \
  --capture-frames 0,5,10-12,29,40 2>/dev/null
check "the run exits 0" test $? -eq 0
check "the listed frames exist, no others" bash -c "cd '$scratch/shots' && [ \"\$(ls | tr '\n' ' ')\" = 'frame-000000.png frame-000005.png frame-000010.png frame-000011.png frame-000012.png frame-000029.png ' ]"
check "each is a 640x480 PNG" python3 - "$scratch/shots" <<'PY'
import os, struct, sys
for name in os.listdir(sys.argv[1]):
    data = open(os.path.join(sys.argv[1], name), "rb").read(24)
    assert data[:8] == b"\x89PNG\r\n\x1a\n", name
    assert struct.unpack(">II", data[16:24]) == (640, 480), name
PY
finish
