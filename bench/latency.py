#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""How soon a player sees what they did: key press to the first changed
pixels on the screen, and start to the first frame shown.

Runs the game in a real window under Xvfb, presses keys through XTest (the
X server's own synthetic keyboard, the nearest to a real key a test can
get) and polls the screen through XGetImage until the part of the window
the key must change has changed:

- title: Down and Up move the menu's cursor; the menu's rows are watched,
  less any pixel that moves on its own while nobody presses anything (the
  carousel turns behind the menu);
- march: stage 1's letters are pressed one after another until one strikes;
  the gauge, drawn last and solid, changes only when a strike hits, so the
  time from that letter's press to the gauge's change is the latency;
- start: from starting the process to the first non-black pixel of a band
  of rows across the middle of the screen (Xvfb's root is black), i.e. the
  first frame shown in the window centred there.

Prints the median and the 95th percentile of each. The screen is polled as
fast as XGetImage answers (about a tenth of a millisecond for the small
areas watched), so the figures include up to that much of polling.

With --previous, another build's starts are timed in the same run, the two
builds taking turns start by start so that both meet the same load, and
the ratio of their medians is printed; --starts-only leaves out the keys.

Usage: latency.py --game BUILD/sorvelin [--previous OTHER/sorvelin]
                  [--samples 40] [--starts 7] [--starts-only]
Exits 77 when Xvfb or the X libraries are missing.
"""
import argparse
import ctypes
import ctypes.util
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

SCREEN = (1024, 768)
# Areas of the 640x480 window, in the game's own pixels (the window is 1x
# on a 1024x768 screen).
MENU_AREA = (230, 266, 180, 160)
GAUGE_AREA = (270, 255, 100, 15)
# Stage 1's keys on a US keyboard (the table's first nine positions).
STAGE1_KEYS = "qweasdzxc"


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int),
                ("xoffset", ctypes.c_int), ("format", ctypes.c_int),
                ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int),
                ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int),
                ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int),
                ("red_mask", ctypes.c_ulong), ("green_mask", ctypes.c_ulong),
                ("blue_mask", ctypes.c_ulong), ("obdata", ctypes.c_void_p),
                ("create_image", ctypes.c_void_p),
                ("destroy_image", ctypes.c_void_p)]


class Display:
    """The few Xlib and XTest calls the bench needs, through ctypes."""

    def __init__(self, name):
        x11 = ctypes.util.find_library("X11")
        xtst = ctypes.util.find_library("Xtst")
        if not x11 or not xtst:
            raise OSError("libX11 or libXtst missing")
        self.x = ctypes.CDLL(x11)
        self.t = ctypes.CDLL(xtst)
        self.x.XOpenDisplay.restype = ctypes.c_void_p
        self.x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x.XGetImage.restype = ctypes.POINTER(XImage)
        self.x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong,
                                     ctypes.c_int, ctypes.c_int,
                                     ctypes.c_uint, ctypes.c_uint,
                                     ctypes.c_ulong, ctypes.c_int]
        self.x.XStringToKeysym.restype = ctypes.c_ulong
        self.x.XStringToKeysym.argtypes = [ctypes.c_char_p]
        self.x.XKeysymToKeycode.restype = ctypes.c_ubyte
        self.x.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.x.XFlush.argtypes = [ctypes.c_void_p]
        self.x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.t.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint,
                                             ctypes.c_int, ctypes.c_ulong]
        self.display = self.x.XOpenDisplay(name.encode())
        if not self.display:
            raise OSError(f"cannot open display {name}")
        self.root = self.x.XDefaultRootWindow(self.display)
        self.destroy = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.POINTER(XImage))

    def grab(self, x, y, w, h):
        image = self.x.XGetImage(self.display, self.root, x, y, w, h,
                                 0xFFFFFFFF, 2)  # AllPlanes, ZPixmap
        if not image:
            return b""
        data = ctypes.string_at(image.contents.data,
                                image.contents.bytes_per_line * h)
        self.destroy(image.contents.destroy_image)(image)
        return data

    def key(self, name, down):
        code = self.x.XKeysymToKeycode(self.display,
                                       self.x.XStringToKeysym(name.encode()))
        self.t.XTestFakeKeyEvent(self.display, code, 1 if down else 0, 0)
        self.x.XFlush(self.display)

    def tap(self, name):
        self.key(name, True)
        self.key(name, False)


def start_xvfb(tmp):
    for number in range(120, 160):
        if os.path.exists(f"/tmp/.X11-unix/X{number}"):
            continue
        proc = subprocess.Popen(
            ["Xvfb", f":{number}", "-screen", "0",
             f"{SCREEN[0]}x{SCREEN[1]}x24", "-nolisten", "tcp", "-noreset", "-br"],
            stdout=subprocess.DEVNULL, stderr=open(f"{tmp}/xvfb.log", "w"))
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline and proc.poll() is None:
            if os.path.exists(f"/tmp/.X11-unix/X{number}"):
                return proc, f":{number}"
            time.sleep(0.01)
        proc.kill()
        proc.wait()
    sys.exit("no display number free for Xvfb")


def game_env(tmp, display):
    env = dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER="dummy",
               XDG_RUNTIME_DIR=f"{tmp}/run", XDG_CONFIG_HOME=f"{tmp}/config",
               XDG_DATA_HOME=f"{tmp}/data", LANG="C.UTF-8")
    os.makedirs(f"{tmp}/run", mode=0o700, exist_ok=True)
    return env


def window_origin(display, pid, deadline):
    """Where the game's shown window is on the screen, once it is shown."""
    env = dict(os.environ, DISPLAY=display)
    while time.monotonic() < deadline:
        ids = subprocess.run(
            ["xdotool", "search", "--onlyvisible", "--pid", str(pid)],
            env=env, capture_output=True, text=True).stdout.split()
        if ids:
            out = subprocess.run(
                ["xdotool", "getwindowgeometry", "--shell", ids[-1]],
                env=env, capture_output=True, text=True).stdout
            geometry = dict(line.split("=", 1) for line in out.split())
            return int(geometry["X"]), int(geometry["Y"])
        time.sleep(0.02)
    raise TimeoutError("the game's window never showed")


def quantiles(values):
    values = sorted(values)
    p95 = values[min(len(values) - 1, int(round(0.95 * (len(values) - 1))))]
    return statistics.median(values), p95


# Rows across the middle of the screen, through the middle of the window the
# game centres there: the first frame is on screen when they are not black.
# Small, so that polling them asks little of the X server the game waits on.
START_BAND = (0, SCREEN[1] // 2 - 4, SCREEN[0], 8)


def time_start(x, game, display, tmp):
    """Start to the first frame on screen of one whole process."""
    black = x.grab(*START_BAND)
    start = time.monotonic()
    proc = subprocess.Popen([game, "--windowed", "--seed", "1"],
                            env=game_env(tmp, display),
                            stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    shown = None
    deadline = start + 30
    while time.monotonic() < deadline and proc.poll() is None:
        if x.grab(*START_BAND) != black:
            shown = time.monotonic() - start
            break
    proc.terminate()
    proc.wait()
    if shown is None:
        raise RuntimeError(f"{game} never drew a frame")
    # Until the window is gone, so that the next start meets a black screen.
    while x.grab(*START_BAND) != black:
        if time.monotonic() > deadline:
            raise RuntimeError("the screen never went black again")
    return shown


def time_starts(games, display, tmp, runs):
    """Start to the first frame on screen, whole process, `runs` times for
    each game, the games taking turns."""
    x = Display(display)
    times = [[] for _ in games]
    for _ in range(runs):
        for i, game in enumerate(games):
            times[i].append(time_start(x, game, display, tmp))
    return times


class Watch:
    """An area of the window and the pixels of it that are steady."""

    def __init__(self, x, origin, area, settle):
        self.x = x
        self.rect = (origin[0] + area[0], origin[1] + area[1], area[2],
                     area[3])
        self.mask = None
        self.learn(settle)

    def grab(self):
        return int.from_bytes(self.x.grab(*self.rect), "little")

    def learn(self, seconds):
        """Leaves out the pixels that change while nothing is pressed."""
        first = self.grab()
        moving = 0
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            moving |= first ^ self.grab()
        size = self.rect[2] * self.rect[3] * 4
        self.mask = ((1 << (8 * size)) - 1) ^ moving
        self.reference = first & self.mask

    def changed(self):
        return (self.grab() & self.mask) != self.reference

    def rebase(self):
        self.reference = self.grab() & self.mask

    def wait_change(self, seconds):
        """Seconds from now to the first change, or None."""
        start = time.monotonic()
        while time.monotonic() - start < seconds:
            if self.changed():
                return time.monotonic() - start
        return None


def run_scenes(game, display, tmp, samples):
    x = Display(display)
    proc = subprocess.Popen([game, "--windowed", "--seed", "1"],
                            env=game_env(tmp, display),
                            stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    try:
        origin = window_origin(display, proc.pid, time.monotonic() + 30)
        time.sleep(0.5)  # the title's music and first pictures come in
        menu = Watch(x, origin, MENU_AREA, 1.0)
        title = []
        for i in range(samples):
            menu.rebase()
            key = "Down" if i % 2 == 0 else "Up"
            x.key(key, True)
            took = menu.wait_change(0.5)
            x.key(key, False)
            if took is not None:
                title.append(took)
            # Until the cursor's move has settled.
            while menu.wait_change(0.1) is not None:
                menu.rebase()
        # Onto stage 1 and into the march (the cursor is on it again after
        # an even number of moves).
        x.tap("Return")
        gauge_deadline = time.monotonic() + 20
        time.sleep(0.3)
        gauge = Watch(x, origin, GAUGE_AREA, 0.5)
        march = []
        keys = 0
        while len(march) < samples and time.monotonic() < gauge_deadline + 60:
            letter = STAGE1_KEYS[keys % len(STAGE1_KEYS)]
            keys += 1
            gauge.rebase()
            x.key(letter, True)
            took = gauge.wait_change(0.1)
            x.key(letter, False)
            if took is None:
                continue
            march.append(took)
            while gauge.wait_change(0.05) is not None:
                gauge.rebase()
            if len(march) % 10 == 9:
                x.tap("space")  # keeps the gauge below its ceiling
                while gauge.wait_change(0.1) is not None:
                    gauge.rebase()
        return title, march
    finally:
        proc.terminate()
        proc.wait()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--game", required=True)
    parser.add_argument("--samples", type=int, default=40)
    parser.add_argument("--starts", type=int, default=7)
    parser.add_argument("--previous")
    parser.add_argument("--starts-only", action="store_true")
    args = parser.parse_args()
    if not shutil.which("Xvfb") or not shutil.which("xdotool"):
        print("latency: Xvfb or xdotool missing")
        return 77
    game = os.path.abspath(args.game)
    games = [game] + ([os.path.abspath(args.previous)] if args.previous
                      else [])
    title = march = []
    with tempfile.TemporaryDirectory() as tmp:
        xvfb, display = start_xvfb(tmp)
        try:
            try:
                Display(display)
            except OSError as e:
                print(f"latency: {e}")
                return 77
            load_before = os.getloadavg()[0]
            starts = time_starts(games, display, tmp, args.starts)
            if not args.starts_only:
                title, march = run_scenes(game, display, tmp, args.samples)
        finally:
            xvfb.terminate()
            xvfb.wait()
    load = os.getloadavg()[0]
    print(f"load average {load_before:.1f} at the start, {load:.1f} at the end")
    rows = [("start to the first frame shown", starts[0])]
    if args.previous:
        rows.append(("start to the first frame shown, previous build",
                     starts[1]))
    if not args.starts_only:
        rows += [("key to changed pixels, title", title),
                 ("key to changed pixels, march", march)]
    if args.previous:
        ratio = statistics.median(starts[0]) / statistics.median(starts[1])
        print(f"start, this build's median over the previous build's: "
              f"{ratio:.2f}")
    for name, values in rows:
        if not values:
            print(f"{name}: no samples")
            continue
        p50, p95 = quantiles(values)
        print(f"{name}: median {p50 * 1000:.1f} ms, p95 {p95 * 1000:.1f} ms "
              f"({len(values)} samples, {min(values) * 1000:.1f}-"
              f"{max(values) * 1000:.1f} ms)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
