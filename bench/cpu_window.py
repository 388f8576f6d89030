#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""What the game costs the machine: CPU in a real X window, start-up and peak
memory.

Runs the game under Xvfb (no GPU, so the software path, as on many laptops
and virtual machines) and reads the CPU time the game and the X server spend
over a stretch of the title and of an autoplayed march, in a 640x480 window
and full screen on 1920x1080 and 3840x2160 screens; times the start-up to the
first frame of the whole process; and reads the peak memory of a whole
headless game from /usr/bin/time -v. With --previous, another build is
measured in the same run, case by case, so both see the same load.

With --peer tuxtype, Tux Typing (another SDL typing game, Debian's
`tuxtype`, installed through scripts/deps.sh --peer when missing) is
measured beside the game in a 640x480 window under the same kind of Xvfb,
in turns with it: its menu against the title, a game of Fish Cascade (easy,
short words, nobody typing) against the march; and the ratio of the game's
CPU to the peer's is printed for each.

Usage:
  cpu_window.py --game BUILD/sorvelin [--previous OTHER/sorvelin]
                [--peer tuxtype] [--seconds 20] [--runs 1]
                [--cases title,march,...] [--check]

--check exits 1 when the game (not the previous build) is over its bounds
(BOUNDS below: twice the goals); the machine may be
shared, hence the margin, and the best of the runs counts (other loads only
ever add to a run's CPU time). Beside every figure a busy loop measures the
share of a core there is to spare: runs with less than LOADED of one are
not checked (said as NOT CHECKED), start-up's wall time counts times that
share, and when no figure could be checked it exits 77 (skipped). Exits 77
too when Xvfb or /usr/bin/time is missing.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

# name: (screen, game options, what is measured)
CASES = {
    "title": ("1024x768", ["--windowed"], "640x480 window, title"),
    "march": ("1024x768", ["--windowed", "--autoplay"],
              "640x480 window, march"),
    "full1080": ("1920x1080", ["--fullscreen", "--autoplay"],
                 "full screen 1920x1080, march"),
    "full2160": ("3840x2160", ["--fullscreen", "--autoplay"],
                 "full screen 3840x2160, march"),
}
# Goals: CPU in % of one core of the game process, seconds, megabytes.
GOALS = {"title": 3.0, "march": 3.0, "full1080": 8.0, "full2160": 20.0,
         "startup": 0.15, "memory": 50.0}
# What --check allows: twice the goal, since test machines are shared (the
# 640x480 window's title took 12-13 % before it was drawn through one back
# buffer, 2.7-3.6 % now).
BOUNDS = {case: 2 * goal for case, goal in GOALS.items()}
SETTLE = 2.0  # seconds after start-up before measuring: start-up is apart
# Below this share of a core for a busy loop beside the measurement, the
# machine is too loaded for a figure to mean anything: --check says so and
# leaves that case unchecked rather than failing for another's load.
LOADED = 0.25
TICKS = os.sysconf("SC_CLK_TCK")


def cpu_ticks(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime + stime


def core_share(seconds=0.5):
    """The share of one core a busy loop gets now: the reference that tells
    a slow game from a loaded machine, measured beside each figure."""
    w0, c0 = time.monotonic(), time.process_time()
    while time.monotonic() - w0 < seconds:
        sum(range(1000))
    return (time.process_time() - c0) / (time.monotonic() - w0)


def start_xvfb(screen, scratch):
    display_file = os.path.join(scratch, "display")
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0",
         screen + "x24", "-nolisten", "tcp", "-noreset"],
        pass_fds=(write_end,), stdout=subprocess.DEVNULL,
        stderr=subprocess.DEVNULL)
    os.close(write_end)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read_end, 16)
        if not chunk:
            break
        number += chunk
    os.close(read_end)
    if not number.strip():
        xvfb.kill()
        raise RuntimeError("Xvfb did not start")
    with open(display_file, "w") as f:
        f.write(number.decode())
    return xvfb, ":" + number.decode().strip()


PEER = "/usr/games/tuxtype"
# The peer's scenes against the game's: its menu as it starts, and a game
# of Fish Cascade (Return on the menu, on Easy and on Short Words).
PEER_KEYS = {"title": [], "march": ["Return", "Return", "Return"]}


def peer_ready():
    """Whether the peer is installed, installing it if need be."""
    if os.path.exists(PEER):
        return True
    deps = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..",
                        "scripts", "deps.sh")
    subprocess.run(["bash", deps, "--peer"], check=False,
                   stdout=subprocess.DEVNULL)
    return os.path.exists(PEER)


def drive_peer(display, run, keys, deadline):
    """Presses the keys into the peer, each once the scene the key before
    brought has settled, again until its screen changes as the key's scene
    would (a fifth of the screen for a menu, nearly all of it for the last
    key's game): a menu drops keys pressed while it comes in."""
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    from latency import Display  # the bench's own Xlib through ctypes
    x = Display(display)

    def grab():
        return x.grab(0, 0, 640, 480)

    def differing(a, b):
        if len(a) != len(b):
            return 1.0
        return sum(p != q for p, q in zip(a[::64], b[::64])) / (len(a) // 64)

    def settled():
        # Until four looks a third of a second apart are nearly the same
        # (menus keep a small animation going, and slide in first).
        before, still = grab(), 0
        while time.monotonic() < deadline and run.poll() is None:
            time.sleep(0.3)
            now = grab()
            still = still + 1 if differing(before, now) < 0.02 else 0
            if still == 3:
                return now
            before = now
        raise RuntimeError(f"{PEER} did not reach its scene")

    env = dict(os.environ, DISPLAY=display)
    while time.monotonic() < deadline and run.poll() is None:
        if subprocess.run(["xdotool", "search", "--onlyvisible", "--pid",
                           str(run.pid)], env=env, capture_output=True
                          ).stdout.strip():
            break
        time.sleep(0.05)
    for i, key in enumerate(keys):
        shown = settled()
        # A menu just shown may drop what was pressed while it came in.
        time.sleep(0.5)
        # The game's own scene replaces the whole screen; a menu a third.
        wanted = 0.9 if i == len(keys) - 1 else 0.2
        while differing(shown, grab()) < wanted:
            subprocess.run(["xdotool", "key", key], env=env, check=True)
            pressed = time.monotonic()
            while (time.monotonic() - pressed < 3 and
                   differing(shown, grab()) < wanted):
                time.sleep(0.05)
            if time.monotonic() > deadline or run.poll() is not None:
                raise RuntimeError(f"{PEER} did not reach its scene")


def measure_cpu(game, case, seconds):
    screen, options, _ = CASES[case]
    scratch = tempfile.mkdtemp(prefix="sorvelin-cpu-")
    runtime = os.path.join(scratch, "runtime")
    os.mkdir(runtime, 0o700)
    xvfb, display = start_xvfb(screen, scratch)
    env = dict(os.environ, DISPLAY=display, XDG_RUNTIME_DIR=runtime,
               SDL_AUDIODRIVER="dummy")
    env.pop("SDL_VIDEODRIVER", None)
    env.pop("WAYLAND_DISPLAY", None)
    frames = int((SETTLE + seconds + 5) * 60)
    peer = game == PEER
    if peer:
        # Its settings and scores go into a home of its own.
        env["HOME"] = scratch
        command, cwd = [PEER, "--window"], scratch
    else:
        command = [os.path.abspath(game), "--seed", "1", "--frames",
                   str(frames)] + options
        cwd = os.path.dirname(os.path.abspath(game))
    run = subprocess.Popen(command, cwd=cwd, env=env,
                           stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    try:
        if peer:
            drive_peer(display, run, PEER_KEYS[case], time.monotonic() + 60)
        time.sleep(SETTLE)
        if run.poll() is not None:
            raise RuntimeError(f"{game} ended early: "
                               f"{run.stderr.read().decode().strip()}")
        share = core_share()
        g0, x0, t0 = cpu_ticks(run.pid), cpu_ticks(xvfb.pid), time.monotonic()
        time.sleep(seconds)
        g1, x1, t1 = cpu_ticks(run.pid), cpu_ticks(xvfb.pid), time.monotonic()
        share = min(share, core_share())
        if run.poll() is not None:
            raise RuntimeError(f"{game} ended during the measurement")
    finally:
        run.kill()
        run.wait()
        xvfb.kill()
        xvfb.wait()
        shutil.rmtree(scratch, ignore_errors=True)
    span = (t1 - t0) * TICKS
    return 100.0 * (g1 - g0) / span, 100.0 * (x1 - x0) / span, share


def measure_startup(game):
    """Wall time of a whole process that starts, draws one frame and ends,
    and the share of a core a busy loop got just before and after."""
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
    share = core_share(0.3)
    t0 = time.monotonic()
    subprocess.run([os.path.abspath(game), "--headless", "--seed", "1",
                    "--frames", "1"], cwd=os.path.dirname(os.path.abspath(game)),
                   env=env, check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    took = time.monotonic() - t0
    return took, min(share, core_share(0.3))


def measure_memory(game):
    """Peak resident memory (MB) of a whole autoplayed game, headless."""
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
    done = subprocess.run(
        ["/usr/bin/time", "-v", os.path.abspath(game), "--headless", "--seed",
         "1", "--autoplay"], cwd=os.path.dirname(os.path.abspath(game)),
        env=env, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    for line in done.stderr.decode().splitlines():
        if "Maximum resident set size" in line:
            return int(line.split(":")[1]) / 1024.0
    raise RuntimeError("no peak memory in /usr/bin/time's output")


def spread(values, unit, digits):
    low, high = min(values), max(values)
    if len(values) == 1 or round(low, digits) == round(high, digits):
        return f"{low:.{digits}f}{unit}"
    return f"{low:.{digits}f}–{high:.{digits}f}{unit}"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--game", required=True)
    parser.add_argument("--previous")
    parser.add_argument("--peer", choices=["tuxtype"])
    parser.add_argument("--seconds", type=float, default=20.0)
    parser.add_argument("--runs", type=int, default=1)
    parser.add_argument("--startup-runs", type=int, default=7)
    parser.add_argument("--cases", default=",".join(list(CASES) +
                                                    ["startup", "memory"]))
    parser.add_argument("--check", action="store_true")
    args = parser.parse_args()
    for tool in ("Xvfb", "/usr/bin/time"):
        if not shutil.which(tool):
            print(f"SKIP: {tool} is not installed (apt-get install xvfb time)")
            return 77
    builds = [("game", args.game)]
    if args.previous:
        builds.insert(0, ("previous", args.previous))
    if args.peer:
        if not shutil.which("xdotool"):
            print("SKIP: the peer is driven with xdotool "
                  "(apt-get install xdotool)")
            return 77
        if not peer_ready():
            print(f"SKIP: {args.peer} is not installed and could not be "
                  "(bash scripts/deps.sh --peer)")
            return 77
        builds.append(("tuxtype", PEER))
    results = {}
    for case in args.cases.split(","):
        for _ in range(args.runs if case in CASES else 1):
            # Builds one after the other within a case, so both meet the
            # same load; the peer only where it has a scene to match.
            for name, game in builds:
                if game == PEER and case not in PEER_KEYS:
                    continue
                got = results.setdefault((name, case), [])
                if case in CASES:
                    got.append(measure_cpu(game, case, args.seconds))
                elif case == "startup":
                    got.extend(measure_startup(game)
                               for _ in range(args.startup_runs))
                elif case == "memory":
                    got.append((measure_memory(game), 1.0))
                else:
                    parser.error(f"unknown case {case}")
    print(f"| case | {' | '.join(name for name, _ in builds)} | goal |")
    print("|---|" + "---|" * len(builds) + "---|")
    over, loaded = [], []
    ratios = []
    for case in args.cases.split(","):
        cells = []
        for name, _ in builds:
            got = results.get((name, case))
            if got is None:
                cells.append("–")
                continue
            # Only the runs measured with the machine's cores to spare count
            # against the bound. Start-up is wall time: it counts as the
            # time it took times the share of a core there was.
            fair = [r for r in got if r[-1] >= LOADED]
            if case in CASES:
                cell = spread([g for g, _, _ in got], " %", 1)
                cell += " (X server " + spread([x for _, x, _ in got], " %", 1) + ")"
                best = min((g for g, _, _ in fair), default=None)
            elif case == "startup":
                times = [t for t, _ in got]
                cell = (spread(times, " s", 3) +
                        f", median {statistics.median(times):.3f} s")
                best = min((t * min(1.0, c) for t, c in fair), default=None)
            else:
                cell = spread([m for m, _ in got], " MB", 1)
                best = min(m for m, _ in got)
            share = min(r[-1] for r in got)
            if share < 0.9:
                cell += f" (a busy loop beside it had {100 * share:.0f} % of a core)"
            cells.append(cell)
            if name != "game":
                continue
            if best is None:
                loaded.append(f"{case}: every run had under {100 * LOADED:.0f} % "
                              f"of a core to spare (at worst {100 * share:.0f} %): "
                              "the machine is too loaded to measure it")
            elif best > BOUNDS[case]:
                over.append(f"{case}: {best:.3f} at best is over the bound "
                            f"{BOUNDS[case]:g} (goal {GOALS[case]:g})")
        if ("tuxtype", case) in results:
            ours = [g for g, _, _ in results[("game", case)]]
            theirs = [g for g, _, _ in results[("tuxtype", case)]]
            ours_x = [x for _, x, _ in results[("game", case)]]
            theirs_x = [x for _, x, _ in results[("tuxtype", case)]]
            ratios.append(
                f"{CASES[case][2]}: the game over Tux Typing "
                f"{statistics.median(ours) / max(statistics.median(theirs), 1e-9):.2f} "
                f"(X server {statistics.median(ours_x) / max(statistics.median(theirs_x), 1e-9):.2f})")
        label = CASES[case][2] if case in CASES else {
            "startup": "start-up to first frame, whole process",
            "memory": "peak memory, headless whole game"}[case]
        unit = {"startup": " s", "memory": " MB"}.get(case, " %")
        print(f"| {label} | {' | '.join(cells)} | ≤ {GOALS[case]:g}{unit} |")
    if ratios:
        print(f"load average {os.getloadavg()[0]:.1f}; medians of the runs, "
              "Tux Typing's menu against the title and its Fish Cascade "
              "against the march:")
        for line in ratios:
            print("  " + line)
    for line in loaded:
        print("NOT CHECKED: " + line)
    for line in over:
        print("OVER: " + line)
    if args.check and over:
        return 1
    if args.check and len(loaded) == len(args.cases.split(",")):
        print("SKIP: the machine was too loaded to check any figure")
        return 77
    return 0


if __name__ == "__main__":
    sys.exit(main())
