#!/usr/bin/env python3
"""Compares the recordings of a Pd scenario played in double-precision Pd
with the renderer's output, bit for bit.

usage: pd64_recordings.py SCENARIO_DIR PLAYED_DIR

SCENARIO_DIR is one scenario of the native Pd suite: for each box N its
score boxN.score (whose "dsp on" and "dsp off" lines say which frames Pd
computes) and the renderer's output renderN.f64, raw doubles, one per frame.
PLAYED_DIR holds what pd64 recorded of the same patch with soundfiler's
"write -bytes 8": outN.wav, 64-bit float WAV, one sample per computed frame.
Prints one line per box and exits 1 when any differs.
"""
import re
import struct
import sys
from pathlib import Path

IEEE_FLOAT = 3
EXTENSIBLE = 0xFFFE
# The sub-format GUID of IEEE floats in a WAVE_FORMAT_EXTENSIBLE header.
IEEE_FLOAT_GUID = bytes.fromhex("0300000000001000800000aa00389b71")


def wav_doubles(path):
    """The samples of a mono 64-bit float WAV file, as raw 8-byte words."""
    data = path.read_bytes()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise ValueError(f"{path.name}: not a WAV file")
    at, fmt, samples = 12, None, None
    while at + 8 <= len(data):
        kind, size = data[at:at + 4], struct.unpack("<I", data[at + 4:at + 8])[0]
        body = data[at + 8:at + 8 + size]
        if kind == b"fmt ":
            fmt = body
        elif kind == b"data":
            samples = body
        at += 8 + size + (size & 1)
    if fmt is None or samples is None:
        raise ValueError(f"{path.name}: no fmt or data chunk")
    tag, channels, _, _, _, bits = struct.unpack("<HHIIHH", fmt[:16])
    if tag == EXTENSIBLE and fmt[24:40] == IEEE_FLOAT_GUID:
        tag = IEEE_FLOAT
    if tag != IEEE_FLOAT or channels != 1 or bits != 64:
        raise ValueError(f"{path.name}: not mono 64-bit float (format {tag}, {channels} channels, {bits} bits)")
    return [samples[i:i + 8] for i in range(0, len(samples) - 7, 8)]


def computed_frames(score):
    """Which frames Pd computes: DSP is on from the start, and each frame's
    last "dsp on" or "dsp off" holds from that frame on."""
    frames, changes = None, []
    for line in score.read_text().splitlines():
        if m := re.fullmatch(r"length (\d+) samples", line):
            frames = int(m.group(1))
        elif m := re.fullmatch(r"at (\d+) samples dsp (on|off)", line):
            changes.append((int(m.group(1)), m.group(2) == "on"))
    if frames is None:
        raise ValueError(f"{score.name}: no length in samples")
    on = [True] * frames
    changes.sort(key=lambda change: change[0])
    for k, (frame, state) in enumerate(changes):
        end = changes[k + 1][0] if k + 1 < len(changes) else frames
        for t in range(frame, min(end, frames)):
            on[t] = state
    return on


def compare(scenario, played, box):
    on = computed_frames(scenario / f"box{box}.score")
    rendered = (scenario / f"render{box}.f64").read_bytes()
    recorded = wav_doubles(played / f"out{box}.wav")
    if len(rendered) != 8 * len(on):
        return [f"render{box}.f64 has {len(rendered) // 8} frames, the score {len(on)}"]
    expected = [rendered[8 * t:8 * t + 8] for t in range(len(on)) if on[t]]
    if len(recorded) != len(expected):
        return [f"out{box}.wav has {len(recorded)} samples, Pd computes {len(expected)} frames"]
    problems = []
    frames = [t for t in range(len(on)) if on[t]]
    for i, (r, e) in enumerate(zip(recorded, expected)):
        if r != e:
            problems.append(f"out{box}.wav: frame {frames[i]} (Pd sample {i}): pd64 "
                            f"{struct.unpack('<d', r)[0]!r}, render {struct.unpack('<d', e)[0]!r}")
            if len(problems) == 5:
                break
    return problems


def main():
    if len(sys.argv) != 3:
        print(next(line for line in __doc__.splitlines() if line.startswith("usage:")), file=sys.stderr)
        return 2
    scenario, played = Path(sys.argv[1]), Path(sys.argv[2])
    boxes = sorted(int(p.stem[3:]) for p in scenario.glob("box*.score"))
    if not boxes:
        print(f"FAIL: no box*.score in {scenario}")
        return 1
    failed = False
    for box in boxes:
        try:
            problems = compare(scenario, played, box)
        except (OSError, ValueError) as e:
            problems = [str(e)]
        for problem in problems:
            print(f"FAIL: {problem}")
        failed = failed or bool(problems)
    if not failed:
        print(f"ok: {len(boxes)} recordings equal the renders bit for bit")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
