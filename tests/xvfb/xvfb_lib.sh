# SPDX-License-Identifier: GPL-3.0-or-later
# What the real-window tests share; sourced, not run. Each test keeps its own
# fail() and clean-up, which differ in what they print and stop.

xvfb_lib_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# need_tools HINT TOOL...: exits 77 (skipped) naming the first one missing.
need_tools() {
  local hint=$1 tool
  shift
  for tool in "$@"; do
    if ! command -v "$tool" >/dev/null; then
      echo "SKIP: $tool is not installed ($hint)"
      exit 77
    fi
  done
}

# fresh_out DIR: an empty DIR with a private runtime folder in it, where the
# game keeps its lock, so parallel runs or a game on the desktop do not
# interfere.
fresh_out() {
  rm -rf "$1"
  mkdir -p "$1/runtime"
  chmod 700 "$1/runtime"
}

# own_home DIR: settings and history kept under DIR, never in the user's
# home, with a settings file already there: not a first start, so no help
# screen stands before the title to take the test's first key.
own_home() {
  export XDG_CONFIG_HOME="$1/config" XDG_DATA_HOME="$1/data"
  mkdir -p "$XDG_CONFIG_HOME/sorvelin" "$XDG_DATA_HOME"
  : >"$XDG_CONFIG_HOME/sorvelin/settings.ini"
}

# sanitizer_env: a sanitizer build of the game reports system libraries' own
# leaks at exit; Mesa is built without frame pointers, so only the slow
# unwinder sees whose leak it is.
sanitizer_env() {
  export LSAN_OPTIONS="suppressions=$xvfb_lib_dir/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
  export ASAN_OPTIONS="fast_unwind_on_malloc=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
}

# start_xvfb SCREEN DISPLAYFILE LOG [XVFB OPTIONS...]: a private X server of
# SCREEN (WxHxD) in the background (its pid in xvfb_pid), DISPLAY set to it
# once it answers. Xvfb picks a free display number itself and writes it to
# fd 3, so parallel runs never race for one. Returns 1 when it did not start
# or gave no display number, 2 when it did not answer. On a loaded machine
# a server takes seconds to start (it compiles its keymap in a process of
# its own): it gets a minute.
# -noreset: by default the server resets when its last client leaves, and a
# client connecting meanwhile is hung up on. The game often is the only
# client (the start-up question closes SDL's connection, then the system's
# box opens its own), so without it a box sometimes fails to show at all.
start_xvfb() {
  local screen=$1 file=$2 log=$3
  shift 3
  Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset "$@" \
    3>"$file" >"$log" 2>&1 &
  xvfb_pid=$!
  local display=""
  for _ in $(seq 1 1200); do
    display=$(tr -dc '0-9' <"$file" 2>/dev/null)
    [ -n "$display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || return 1
    sleep 0.05
  done
  [ -n "$display" ] || return 1
  export DISPLAY=":$display"
  # No session bus here, and none is wanted: with a display and no bus, the
  # game's D-Bus start-up forks a child to launch one, a child that can
  # deadlock in a sanitizer build's allocator (the game then never starts)
  # and a bus that would outlive the test. A bus that is not there is
  # tried once and given up.
  export DBUS_SESSION_BUS_ADDRESS="unix:path=$file.no-bus"
  for _ in $(seq 1 1200); do
    xwininfo -root >/dev/null 2>&1 && return 0
    kill -0 "$xvfb_pid" 2>/dev/null || return 2
    sleep 0.05
  done
  return 2
}

# game_window PID: prints the id of the game's shown window once there is
# one (up to 20 s); fails if the game ends first or none shows. Only a
# mapped window counts: trying a GPU renderer at start makes SDL destroy its
# first window and open another, and an id taken before that names nothing.
game_window() {
  local pid=$1 id
  for _ in $(seq 1 200); do
    kill -0 "$pid" 2>/dev/null || return 1
    id=$(xdotool search --onlyvisible --class sorvelin 2>/dev/null | tail -n1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}

# shot WINDOW FILE: a screenshot of WINDOW (an id or root). Bounded in time:
# when the window is gone, import falls back to waiting for a mouse click.
shot() {
  timeout 20 import -window "$1" "$2"
}

# stop_pid PID: ends PID and waits for it, by force after 5 s; a game
# showing SDL's message box does not end on a stop signal.
stop_pid() {
  local pid=$1
  kill "$pid" 2>/dev/null || return 0
  for _ in $(seq 1 50); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -KILL "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
}

# start_openbox LOG: openbox on the current display (its pid in wm_pid),
# once it has finished starting. It names itself in
# _NET_SUPPORTING_WM_CHECK early and goes on setting up for a tenth of a
# second or so; a window mapped in that time may never be mapped, and SDL
# waits for the map forever. _OB_THEME is the last thing it sets.
start_openbox() {
  openbox >"$1" 2>&1 &
  wm_pid=$!
  for _ in $(seq 1 200); do
    xprop -root _OB_THEME 2>/dev/null | grep -q '=' && return 0
    kill -0 "$wm_pid" 2>/dev/null || return 1
    sleep 0.05
  done
  return 1
}
