# SPDX-License-Identifier: GPL-3.0-or-later
# Fonts as found on the machine, through fontconfig's own configuration
# file: none at all, or only a Latin one.
source "$(dirname "$0")/lib.sh"
pngio=$(cd "$(dirname "$0")/../golden" && pwd)
latin_dir=$(fc-list : file 2>/dev/null | grep -i 'DejaVuSans\.ttf' | sed -n 1p | sed 's/: *$//')
latin_dir=${latin_dir%/*}

conf() {  # conf NAME [FONT_FOLDER]: a fontconfig file with just that folder
  cat >"$scratch/$1.conf" <<EOF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  ${2:+<dir>$2</dir>}
  <include ignore_missing="yes">/etc/fonts/conf.d</include>
  <cachedir>$scratch/fc-cache</cachedir>
</fontconfig>
EOF
  echo "$scratch/$1.conf"
}
# Lines of the system configuration name folders of their own; only the
# one given here may count.
none=$(conf none)
if [ -n "$(FONTCONFIG_FILE=$none fc-list)" ]; then
  none=$(conf none-bare); sed -i '/conf.d/d' "$none"
fi

mkdir -p "$scratch/rt"; chmod 700 "$scratch/rt"
FONTCONFIG_FILE=$none XDG_RUNTIME_DIR=$scratch/rt "$SORVELIN" --windowed --frames 5 \
  >/dev/null 2>"$scratch/win.err"
code=$?
check "no font, windowed: exit 255 (got $code)" test "$code" -eq 255
check "no font, windowed: one line naming the font package" \
  bash -c "[ \$(grep -c . '$scratch/win.err') -eq 1 ] && grep -q 'no font found.*fonts-ipafont-gothic' '$scratch/win.err'"
cat "$scratch/win.err"

FONTCONFIG_FILE=$none "$SORVELIN" --headless --seed 1 --autoplay --frames 420 \
  --dump-state "$scratch/none.json" --capture "$scratch/none" --capture-frames 400 \
  >/dev/null 2>"$scratch/headless.err"
code=$?
check "no font, headless: plays on (exit $code)" test "$code" -eq 0
check "no font, headless: one warning" \
  bash -c "[ \$(grep -c . '$scratch/headless.err') -eq 1 ] && grep -q 'no font found' '$scratch/headless.err'"
check "no font, headless: the game ran its frames" test "$(json "$scratch/none.json" 'd["FrameCount"]')" = 420

if [ -z "$latin_dir" ]; then
  echo "SKIP: no DejaVu Sans installed for the Latin-only case"
else
  FONTCONFIG_FILE=$(conf latin "$latin_dir") "$SORVELIN" --headless --seed 1 --autoplay \
    --frames 420 --dump-state "$scratch/latin.json" --capture "$scratch/latin" \
    --capture-frames 400 >/dev/null 2>"$scratch/latin.err"
  code=$?
  check "Latin font only: plays (exit $code)" test "$code" -eq 0
  check "Latin font only: one line saying so, with the packages to install" \
    bash -c "[ \$(grep -c . '$scratch/latin.err') -eq 1 ] && grep -q 'no Japanese font found: drawing with .*fonts-ipafont-gothic' '$scratch/latin.err'"
  check "the same game as with no font (state dump)" cmp -s "$scratch/none.json" "$scratch/latin.json"
  # The letter to type is drawn white, centred, at y 228: it shows with
  # the Latin font and is missing without any.
  check "Latin font only: the letter to type shows" python3 - "$pngio" \
    "$scratch/latin/frame-000400.png" "$scratch/none/frame-000400.png" <<'PY'
import sys
sys.path.insert(0, sys.argv[1])
import pngio
def white(path):
    w, h, rgb = pngio.read_rgb(path)
    n = 0
    for y in range(226, 252):
        for x in range(300, 340):
            i = (y * w + x) * 3
            n += rgb[i:i + 3] == bytes((255, 255, 255))
    return n
latin, none = white(sys.argv[2]), white(sys.argv[3])
print("white pixels where the letter goes: Latin font %d, no font %d" % (latin, none))
sys.exit(0 if latin >= 15 and latin > none + 10 else 1)
PY
fi
finish
