#!/usr/bin/env python3
"""lanepick~ in Pd against the vanilla patch it replaces, as ratios.

usage: pd_compare.py [--folder DIR] [--pd PROGRAM]... [--connected C] [--rounds R] [--cpu K] [N ...]

For each N (default 2 8 64) one Pd run in batch mode plays, interleaved and
one at a time, four variants of 20 copies each, every copy with its own N
[osc~]:
  floor    the oscillators alone;
  lanepick the oscillators into [lanepick~ N 1 @ramptime 50], a [metro 100]
           choosing an input at random;
  vanilla  each oscillator through [*~] by a [line~] fading over 50 ms, summed
           by [+~], the same [metro 100] choosing;
  idle     lanepick without the metro: its input never changes.
Each variant runs alone (its subpatch switched on by [switch~]), warms up,
then [realtime] measures it over a stretch of logical time. Other work on the
machine only adds to a time, so each variant counts by its fastest round; the
script prints (variant - floor) / (vanilla - floor) per N.

DIR is the folder holding lanepick~.pd_linux and, for double-precision Pd,
lanepick~.linux-ARCH-64.so (default: the package folder of build/default).
PROGRAM is the Pd to run (default: pd); give --pd once per Pd to measure
several in one command, for example Pd 0.53, Pd 0.55 and pd64:

    python3 bench/pd_compare.py --pd pd \
      --pd build/default/backports/pd-0.55.2-amd64/usr/lib/puredata/bin/pd \
      --pd build/default/backports/pd-0.55.2-amd64/usr/lib/puredata/bin/pd64

With --connected C, only the first C oscillators of each copy have a cord
into lanepick~ (and the metro chooses among them): what inputs without a
cord cost.

Pd is pinned to core K (default: the last core this script may run on) with
taskset.
"""
import argparse
import glob
import os
import re
import subprocess
import sys
import tempfile

COPIES = 20
FADE_MS = 50
METRO_MS = 100
WARM_MS = 500
VARIANTS = ["floor", "lanepick", "vanilla", "idle"]


class Canvas:
    """Objects and cords of one Pd canvas, numbered as Pd numbers them."""

    def __init__(self):
        self.lines = []
        self.count = 0

    def add(self, line):
        self.lines.append(line)
        self.count += 1
        return self.count - 1

    def obj(self, text):
        return self.add(f"#X obj 10 {10 + 20 * self.count % 600} {text};")

    def msg(self, text):
        return self.add(f"#X msg 10 {10 + 20 * self.count % 600} {text};")

    def subpatch(self, name, inner):
        self.lines.append(f"#N canvas 0 0 600 400 {name} 0;")
        self.lines.extend(inner.lines)
        return self.add(f"#X restore 10 {10 + 20 * self.count % 600} pd {name};")

    def connect(self, a, outlet, b, inlet):
        self.lines.append(f"#X connect {a} {outlet} {b} {inlet};")

    def chain(self, source, *boxes):
        """Boxes ("obj TEXT" or "msg TEXT"), each fed by the one before from
        outlet 0, the first by source; the last."""
        for box in boxes:
            kind, text = box.split(" ", 1)
            made = self.obj(text) if kind == "obj" else self.msg(text)
            self.connect(source, 0, made, 0)
            source = made
        return source


def variant(name, n, connected):
    """A subpatch of COPIES copies of the variant, on while it receives 1."""
    c = Canvas()
    on = c.obj(f"r on_{name}")
    switch = c.obj("switch~")
    c.connect(on, 0, switch, 0)
    for copy in range(COPIES):
        oscillators = [c.obj(f"osc~ {100 + 7 * k + copy}") for k in range(n)]
        if name == "floor":
            continue
        choose = None
        if name != "idle":
            choices = n if name == "vanilla" else connected
            choose = c.chain(on, f"obj metro {METRO_MS}", f"obj random {choices}", "obj + 1")
        if name in ("lanepick", "idle"):
            box = c.obj(f"lanepick~ {n} 1 @ramptime {FADE_MS}")
            for k, o in enumerate(oscillators[:connected]):
                c.connect(o, 0, box, k + 1)
            if choose is not None:
                c.connect(choose, 0, box, 0)
            continue
        total = None
        for k, o in enumerate(oscillators):
            line = c.chain(choose, f"obj == {k + 1}", f"msg \\$1 {FADE_MS}", "obj line~")
            times = c.obj("*~")
            c.connect(o, 0, times, 0)
            c.connect(line, 0, times, 1)
            if total is None:
                total = times
            else:
                plus = c.obj("+~")
                c.connect(total, 0, plus, 0)
                c.connect(times, 0, plus, 1)
                total = plus
    return c


def patch(n, connected, rounds, measure_ms):
    """The whole run: every variant in its subpatch, and a chain of [delay]s
    in logical time that switches each on, times it and switches it off."""
    c = Canvas()
    for name in VARIANTS:
        c.subpatch(f"{name}_{n}", variant(name, n, connected))
    start = c.obj("loadbang")
    c.chain(start, "msg \\; pd dsp 1")
    previous = c.chain(start, "obj delay 1000")
    for r in range(rounds):
        for name in VARIANTS:
            c.chain(previous, f"msg \\; on_{name} 1")
            warm = c.chain(previous, f"obj delay {WARM_MS}")
            clock = c.chain(warm, "obj realtime")
            c.chain(clock, f"obj print {name}")
            measured = c.chain(warm, f"obj delay {measure_ms}")
            c.connect(measured, 0, clock, 1)
            c.chain(measured, f"msg \\; on_{name} 0")
            previous = measured
    c.chain(previous, "msg \\; pd quit")
    return "#N canvas 0 0 800 600 12;\n" + "\n".join(c.lines) + "\n"


def default_folder():
    found = sorted(glob.glob("build/default/package/*/lanepick~.pd_linux"))
    return os.path.dirname(found[0]) if found else "build/default/pd"


def run(n, connected, pd, folder, rounds, cpu, work):
    # Logical time per measurement, so that each takes a fair share of a
    # second or more whatever N costs.
    measure_ms = {2: 40000, 8: 15000}.get(n, 5000 if n <= 64 else 2000)
    path = os.path.join(work, f"compare_{n}.pd")
    with open(path, "w") as f:
        f.write(patch(n, min(n, connected or n), rounds, measure_ms))
    command = ["taskset", "-c", str(cpu), pd, "-nogui", "-batch", "-nosound", "-noprefs", "-nrt", "-stderr",
               "-r", "44100", "-path", folder, path]
    result = subprocess.run(command, capture_output=True, text=True, timeout=3600)
    times = {name: [] for name in VARIANTS}
    for line in result.stderr.splitlines():
        m = re.match(r"(\w+): ([0-9.e+-]+)$", line.strip())
        if m and m.group(1) in times:
            times[m.group(1)].append(float(m.group(2)))
        elif "error" in line or "couldn't create" in line:
            sys.exit(f"Pd says: {line}")
    if any(len(t) != rounds for t in times.values()):
        sys.exit(f"Pd printed no timing for every round:\n{result.stderr}")
    return times


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("sizes", nargs="*", type=int, default=[2, 8, 64])
    parser.add_argument("--folder", default=None)
    parser.add_argument("--pd", action="append", default=None, help="a Pd program to measure (repeatable)")
    parser.add_argument("--connected", type=int, default=0, help="inputs of lanepick~ with a cord (default all)")
    parser.add_argument("--rounds", type=int, default=9)
    parser.add_argument("--cpu", type=int, default=max(os.sched_getaffinity(0)))
    args = parser.parse_args()
    folder = os.path.abspath(args.folder or default_folder())
    if not glob.glob(os.path.join(folder, "lanepick~.pd_linux")) + glob.glob(os.path.join(folder, "lanepick~.*-64.so")):
        sys.exit(f"no lanepick~ external in {folder}")
    print(f"external: {folder}; {COPIES} copies per variant, fastest of {args.rounds} rounds")
    with tempfile.TemporaryDirectory() as work:
        for pd in args.pd or ["pd"]:
            answer = subprocess.run([pd, "-version"], capture_output=True, text=True)
            version = (answer.stdout + answer.stderr).strip().splitlines()[0]
            print(f"{pd}: {version}")
            print(f"{'N':>4} {'floor ms':>9} {'lanepick':>9} {'vanilla':>9} {'idle':>9}  lanepick/vanilla  idle/vanilla")
            for n in args.sizes:
                fastest = {name: min(t) for name, t in run(n, args.connected, pd, folder, args.rounds, args.cpu, work).items()}
                floor = fastest["floor"]
                vanilla = fastest["vanilla"] - floor
                print(f"{n:>4} {floor:>9.1f} {fastest['lanepick']:>9.1f} {fastest['vanilla']:>9.1f} "
                      f"{fastest['idle']:>9.1f}  {(fastest['lanepick'] - floor) / vanilla:16.2f}  "
                      f"{(fastest['idle'] - floor) / vanilla:12.2f}", flush=True)


if __name__ == "__main__":
    main()
