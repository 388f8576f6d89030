# SPDX-License-Identifier: GPL-3.0-or-later
# Every output (state dump, keys record, captures) against every way a
# write can fail: a full disk, a read-only folder, a missing folder, a
# folder where the file should be, a file-size limit. Each time: the old
# file is left as it was, one line says why, the exit status is 1, and a
# path that is bad from the start fails before the first frame.
source "$(dirname "$0")/lib.sh"
root=no
[ "$(id -u)" -eq 0 ] && root=yes
mounts=()
cleanup_mounts() { for m in "${mounts[@]}"; do umount "$m" 2>/dev/null; done; rm -rf "$scratch"; }
trap cleanup_mounts EXIT

# tmpfs DIR SIZE [ro]: a small file system of its own (root only).
tmpfs() {
  mkdir -p "$1"
  mount -t tmpfs -o "size=$2${3:+,$3}" tmpfs "$1" || return 1
  mounts+=("$1")
}

# The old file each output replaces: a dump, a record, one capture.
old() {
  case $1 in
    dump) echo "$2/out.json" ;;
    record) echo "$2/out.keys" ;;
    capture) echo "$2/shots/frame-000000.png" ;;
  esac
}
args() {
  case $1 in
    dump) echo "--dump-state $2/out.json" ;;
    record) echo "--record $2/out.keys" ;;
    capture) echo "--capture $2/shots --capture-frames 0-39" ;;
  esac
}

# run OUTPUT DIR FRAMES [PREFIX...]: a headless autoplay run writing OUTPUT
# into DIR; sets code, seconds.
run() {
  local output=$1 dir=$2 frames=$3; shift 3
  local start; start=$(date +%s.%N)
  # shellcheck disable=SC2046
  "$@" "$SORVELIN" --headless --seed 1 --autoplay --frames "$frames" $(args "$output" "$dir") \
    >/dev/null 2>"$scratch/err"
  code=$?
  seconds=$(awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN { printf "%.2f", b - a }')
}

# verdict CASE OUTPUT DIR EARLY: the checks every case shares.
verdict() {
  local name=$1 output=$2 dir=$3 early=$4
  check "$output, $name: exit 1 (got $code)" test "$code" -eq 1
  check "$output, $name: one line" test "$(grep -c . "$scratch/err")" -eq 1
  sed "s/^/    /" "$scratch/err"
  local file; file=$(old "$output" "$dir")
  if [ -n "${5:-}" ]; then
    check "$output, $name: the old file is intact" bash -c "[ \"\$(cat '$file')\" = 'OLD' ]"
    check "$output, $name: no temporary file left" \
      bash -c "! ls -A '$(dirname "$file")' | grep -q '^\.'"
  fi
  if [ "$early" = early ]; then
    check "$output, $name: found before the first frame (${seconds}s)" \
      awk -v s="$seconds" 'BEGIN { exit !(s < 5) }'
  fi
}

put_old() {
  local file; file=$(old "$1" "$2")
  mkdir -p "$(dirname "$file")" && printf OLD >"$file"
}

for output in dump record capture; do
  # A missing folder, and a folder where the file should be: both are
  # known at once, so a run that would take minutes ends in a moment.
  if [ "$output" = capture ]; then
    # Capture folders are made as needed.
    run capture "$scratch/capture-missing/no/such" 2
    check "capture, missing folder: made, and the frame written (exit $code)" \
      bash -c "[ $code -eq 0 ] && [ -s '$scratch/capture-missing/no/such/shots/frame-000000.png' ]"
  else
    run "$output" "$scratch/$output-missing/no/such" 100000000
    verdict "missing folder" "$output" "$scratch/$output-missing/no/such" early
  fi
  mkdir -p "$scratch/$output-folder"
  case $output in
    dump) mkdir -p "$scratch/$output-folder/out.json" ;;
    record) mkdir -p "$scratch/$output-folder/out.keys" ;;
    capture) touch "$scratch/$output-folder/shots" ;;
  esac
  run "$output" "$scratch/$output-folder" 100000000
  verdict "a folder (or file) in the way" "$output" "$scratch/$output-folder" early

  # A file-size limit below the output's size: found while writing.
  dir=$scratch/$output-fsize
  put_old "$output" "$dir"
  run "$output" "$dir" 600 prlimit --fsize=1024
  verdict "file-size limit" "$output" "$dir" late intact

  if [ $root = no ]; then
    echo "SKIP: $output on a full disk and a read-only folder need root (mount)"
    continue
  fi
  # A read-only folder.
  dir=$scratch/$output-ro
  put_old "$output" "$dir"
  mount --bind "$dir" "$dir" && mounts+=("$dir") && mount -o remount,bind,ro "$dir"
  run "$output" "$dir" 100000000
  verdict "read-only folder" "$output" "$dir" early intact
  # A full disk: the old file and a filler leave no room for the new one.
  dir=$scratch/$output-full
  if tmpfs "$dir" 256k; then
    put_old "$output" "$dir"
    head -c 1M /dev/zero >"$dir/filler" 2>/dev/null  # fills it
    run "$output" "$dir" 600
    verdict "full disk" "$output" "$dir" late intact
    [ "$output" = capture ] && check "capture, full disk: no cut or empty PNG left" \
      bash -c "[ \"\$(ls -A '$dir/shots')\" = frame-000000.png ]"
  else
    echo "SKIP: $output on a full disk: cannot mount a tmpfs"
  fi
done

# /dev/full takes the file but not its bytes.
"$SORVELIN" --headless --seed 1 --frames 5 --dump-state /dev/full >/dev/null 2>"$scratch/err"
code=$?
check "a dump to /dev/full: exit 1 (got $code)" test "$code" -eq 1
check "a dump to /dev/full: says the disk is full" grep -q "No space left" "$scratch/err"
finish
