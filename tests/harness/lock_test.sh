# SPDX-License-Identifier: GPL-3.0-or-later
# The one-copy lock never keeps a player out: whatever state the runtime
# folder or the private folder in TMPDIR is in, a windowed start plays (the
# lock moved to a private folder, or a warning that there is none); only a
# second copy of the same user's game is refused. Run as root and, when
# root, again as the unprivileged user nobody.
source "$(dirname "$0")/lib.sh"

# A copy of the binary that nobody may run (the build folder may be private).
chmod 755 "$scratch"
cp "$SORVELIN" "$scratch/sorvelin"
game=$scratch/sorvelin
root=no
[ "$(id -u)" -eq 0 ] && root=yes

# as USER CMD...: runs a command as that user (root: as is).
as() {
  local user=$1; shift
  if [ "$user" = root ]; then "$@"; else setpriv --reuid="$user" --regid="$(id -g "$user")" --clear-groups -- "$@"; fi
}
# The words that run a command as USER by exec, so that a background job's
# $! is the game itself and can be killed.
as_words() {
  [ "$1" = root ] || echo setpriv --reuid="$1" --regid="$(id -g "$1")" --clear-groups --
}
uid_of() { id -u "$1"; }
other_of() { if [ "$1" = root ]; then echo nobody; else echo root; fi; }

# play USER XDG TMP: a short windowed start; prints the exit status.
play() {
  local user=$1 xdg=$2 tmp=$3
  as "$user" env -u XDG_RUNTIME_DIR ${xdg:+XDG_RUNTIME_DIR=$xdg} TMPDIR="$tmp" \
    SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
    "$game" --windowed --seed 1 --frames 3 >"$scratch/out" 2>"$scratch/err"
  echo $?
}
lock_lines() { grep -ci "lock" "$scratch/err"; }

# setup_xdg KIND USER DIR: leaves DIR in the state named by KIND.
setup_xdg() {
  local kind=$1 user=$2 dir=$3
  case $kind in
    unset|missing) ;;
    good) mkdir -p "$dir"; chown "$user" "$dir"; chmod 700 "$dir" ;;
    world-writable) mkdir -p "$dir"; chown "$user" "$dir"; chmod 777 "$dir" ;;
    foreign) mkdir -p "$dir"; chown "$(other_of "$user")" "$dir"; chmod 700 "$dir" ;;
    read-only)
      mkdir -p "$dir"
      if [ "$user" = root ]; then
        mount -t tmpfs -o ro,mode=700 tmpfs "$dir" || return 1
      else
        chown "$user" "$dir"; chmod 500 "$dir"
      fi ;;
  esac
}

run_user() {
  local user=$1
  local uid; uid=$(uid_of "$user")
  # Runtime folders that cannot be used: the lock goes to TMPDIR/sorvelin-UID.
  for kind in unset missing read-only foreign world-writable good; do
    local base=$scratch/$user-$kind
    mkdir -p "$base/tmp"; chmod 1777 "$base/tmp"
    local xdg=$base/xdg
    [ "$kind" = unset ] && xdg=""
    if ! setup_xdg "$kind" "$user" "$base/xdg"; then
      echo "SKIP: $user $kind: cannot mount a read-only folder"; continue
    fi
    local code; code=$(play "$user" "$xdg" "$base/tmp")
    check "$user, runtime folder $kind: plays (exit $code)" test "$code" -eq 0
    check "$user, runtime folder $kind: nothing said about the lock" test "$(lock_lines)" -eq 0
    if [ "$kind" = good ]; then
      check "$user, good runtime folder: the lock is there" bash -c "ls '$base/xdg'/*.lock >/dev/null"
    else
      check "$user, runtime folder $kind: the lock is in a private folder" \
        bash -c "[ \"\$(stat -c '%u %a' '$base/tmp/sorvelin-$uid')\" = '$uid 700' ] && ls '$base/tmp/sorvelin-$uid'/*.lock >/dev/null"
    fi
    mountpoint -q "$base/xdg" 2>/dev/null && umount "$base/xdg"
  done

  # Private folders that must not be used: one line, and the game plays.
  for kind in foreign world-writable not-a-folder unmakeable; do
    local base=$scratch/$user-private-$kind
    mkdir -p "$base"; chmod 1777 "$base"
    local private=$base/sorvelin-$uid tmp=$base
    case $kind in
      foreign) mkdir "$private"; chown "$(other_of "$user")" "$private"; chmod 700 "$private" ;;
      world-writable) mkdir "$private"; chown "$user" "$private"; chmod 777 "$private" ;;
      not-a-folder) echo x >"$private"; chown "$user" "$private" ;;
      unmakeable) tmp=/proc/self ;;
    esac
    local code; code=$(play "$user" "" "$tmp")
    check "$user, private folder $kind: plays anyway (exit $code)" test "$code" -eq 0
    check "$user, private folder $kind: one line saying it plays without the lock" \
      bash -c "[ \$(grep -ci lock '$scratch/err') -eq 1 ] && grep -q 'playing without it' '$scratch/err'"
    sed "s/^/  $user $kind: /" "$scratch/err" | grep -i lock
  done

  # A lock left by a run that was killed frees itself; a running copy holds.
  local base=$scratch/$user-copies
  mkdir -p "$base/tmp"; chmod 1777 "$base/tmp"
  setup_xdg good "$user" "$base/xdg"
  # shellcheck disable=SC2046
  $(as_words "$user") env XDG_RUNTIME_DIR="$base/xdg" SDL_VIDEODRIVER=dummy \
    SDL_AUDIODRIVER=dummy "$game" --windowed --seed 1 >/dev/null 2>&1 &
  local first=$!
  # Once the first copy has written its number into the lock, it holds it.
  for _ in $(seq 600); do
    grep -qx "$first" "$base/xdg"/*.lock 2>/dev/null && break
    sleep 0.05
  done
  local code; code=$(play "$user" "$base/xdg" "$base/tmp")
  check "$user: a second copy is refused with 255 (got $code)" test "$code" -eq 255
  check "$user: and told why" grep -q "another copy" "$scratch/err"
  kill -KILL $first 2>/dev/null; wait $first 2>/dev/null
  code=$(play "$user" "$base/xdg" "$base/tmp")
  check "$user: after the first copy was killed, the game starts (exit $code)" test "$code" -eq 0
}

# A refused copy signals only this game holding the lock: a number left in
# the lock file by a run long gone, or planted, names another program.
signals() {
  local base=$scratch/signals
  mkdir -p "$base/tmp" "$base/xdg"; chmod 700 "$base/xdg"
  play "$(id -un)" "$base/xdg" "$base/tmp" >/dev/null  # makes the lock file
  local lock; lock=$(ls "$base/xdg"/*.lock)
  local named
  for named in "an unrelated program" "the holder, which is not the game"; do
    sleep 600 &
    local victim=$!
    # The lock taken on the subshell's descriptor, which sleep then keeps.
    (exec 9<"$lock" && flock -x 9 && exec sleep 600) &
    local holder=$!
    for _ in $(seq 600); do flock -n "$lock" true || break; sleep 0.05; done
    local pid=$victim
    [ "$named" = "an unrelated program" ] || pid=$holder
    echo "$pid" >"$lock"
    local code; code=$(play "$(id -un)" "$base/xdg" "$base/tmp")
    check "the lock held and naming $named: refused (exit $code)" test "$code" -eq 255
    kill "$victim" "$holder" 2>/dev/null
    wait "$pid"
    local ended=$?
    # 143: our TERM ended it; 138 would be the refused copy's SIGUSR1.
    check "... and $named is not signalled (status $ended)" test "$ended" -eq 143
    wait "$victim" "$holder" 2>/dev/null
  done
}
signals

run_user "$(id -un)"
if [ $root = yes ] && id nobody >/dev/null 2>&1; then
  # Another user's lock in a shared place used to refuse everyone else.
  play root "" /tmp >/dev/null
  code=$(play nobody "" /tmp)
  check "nobody plays while root's lock exists in /tmp (exit $code)" test "$code" -eq 0
  run_user nobody
else
  echo "SKIP: the cases as an unprivileged user need root (runuser)"
fi
finish
