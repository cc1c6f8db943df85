#!/usr/bin/env python3
"""End-to-end test: the player windows' frames, rows and hiding under a real window manager.

Each session runs the built tessaview on an X server and openbox of its own, with a settings
store that lists a folder of eight clips and asks for "Play all videos", "Play in order" and the
default window size (6705 x 5865 twips: 447 x 391 pixels), and presses "Start Playing".

  1920x1080: every frame is exactly the asked size, neighbours touch, each row starts at the
             previous row's frame bottom. One window is minimised before its hiding time; once
             the hiding has run, every other window is bare where the hiding rule puts it,
             reckoned from its real frame, and the minimised one has lost its frame, kept its
             outer size and stays minimised until it is restored.
  3840x2160, QT_SCALE_FACTOR=2: frames are whole device pixels (openbox's are 25 high), and
             still neighbours touch and rows meet without a gap or an overlap.

Only the standard library (and xsession.py beside it).
"""

import argparse
import json
import re
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

from xsession import TOOLS, Failure, Session, run_checked, step, wait_for

TWIPS_PER_PIXEL = 15
ASKED_TWIPS = (6705, 5865)  # Width For All, Height For All: their defaults
NAMES = [f"v{i}.mp4" for i in range(1, 9)]
HIDE_SECONDS = 15  # long enough to measure the frames first on a busy machine
MINIMISED = 1  # the window minimised before its hiding time: the second of the first row


def round_half_away(value):
    return int(value + 0.5) if value >= 0 else -int(-value + 0.5)


def prepare(s, clips, hide_seconds):
    folder = s.work / "Videos"
    folder.mkdir()
    for name in NAMES:
        shutil.copyfile(Path(clips) / "clip.mp4", folder / name)
    values = {"Option1": "True", "Option2": "False", "Option3": "False", "Option4": "True",
              "Check1": "0", "Check5": "1", "Check2": "1" if hide_seconds else "0",
              "Text3": str(hide_seconds or 10), "Listview5": f"{folder}/;"}
    s.write_settings(values)


def extents(s, window):
    text = s.run("xprop", "-id", str(window), "_NET_FRAME_EXTENTS", check=False)
    match = re.search(r"=\s*(\d+),\s*(\d+),\s*(\d+),\s*(\d+)", text)
    return tuple(int(v) for v in match.groups()) if match else None  # left, right, top, bottom


def wm_state(s, window):
    text = s.run("xprop", "-id", str(window), "WM_STATE", check=False)
    match = re.search(r"window state:\s*(\w+)", text)
    return match.group(1) if match else "none"


def start_button(s, args):
    """The "Start Playing" button's place in the main window, from the layout probe."""
    probe = subprocess.run([args.layout_probe, str(Path(args.program).parent), "PushButton2"],
                           env=dict(s.env, XDG_CONFIG_HOME=str(s.work / "probe-config")),
                           capture_output=True, text=True, timeout=60)
    if probe.returncode != 0:
        raise Failure(f"the layout probe failed: {probe.stderr.strip()}")
    return json.loads(probe.stdout)["PushButton2"]


def press_start(s, main, button, names, program, scale=1):
    """Presses "Start Playing" and returns the player windows' ids by name, in `names` order."""
    mx, my, _, _ = s.client_geometry(main)
    bx, by, bw, bh = button
    at = (mx + round((bx + bw / 2) * scale), my + round((by + bh / 2) * scale))

    def opened():
        if program.poll() is not None:
            raise Failure(f"the program ended with status {program.returncode}")
        found = [s.windows(f"^{re.escape(name)}$") for name in names]
        if all(len(ids) == 1 for ids in found):
            return {name: ids[0] for name, ids in zip(names, found)}
        if len(s.windows("^Tessaview$")) > 1:
            # "No files added.": the folder list was still being read; the box goes, the press
            # comes again.
            s.keys("Return")
            wait_for("the message box to close", lambda: len(s.windows("^Tessaview$")) == 1, timeout=10)
            s.click(*at)
        return None

    s.click(*at)
    return wait_for("a player window per file", opened, timeout=60, interval=0.2)


def start_playing(s, args, scale):
    """Starts the program, presses "Start Playing" and returns the player windows' ids in
    play-list order."""
    button = start_button(s, args)
    program = s.start("tessaview", [args.program], cwd=s.env["HOME"])
    main = s.window("^Tessaview$", "the main window")
    return list(press_start(s, main, button, NAMES, program, scale).values())


def frame_of(s, window):
    x, y, width, height = s.client_geometry(window)
    e = extents(s, window)
    if e is None:
        return None
    left, right, top, bottom = e
    return x - left, y - top, width + left + right, height + top + bottom


def row_layout(sizes, screen_width):
    """Where rows from the top-left corner put windows of these outer sizes, with the MeCount
    each receives (hiding on): (left, top, me_count) per window."""
    next_left = next_top = 0
    row_counter = 1
    placed = []
    for width, height in sizes:
        me_count = 4 * (row_counter - 1)
        row_counter += 1
        if next_left + width > screen_width:
            next_left, next_top, row_counter = 0, next_top + height, 1
        placed.append((next_left, next_top, me_count))
        next_left += width
        if next_left > screen_width:
            next_left, next_top, row_counter = 0, next_top + height, 1
    return placed


def settled_frames(s, windows, screen_width, exact_size):
    """Waits for the window manager to frame and place every window where the rows put it, then
    returns the frames and the layout."""
    seen = {}

    def placed():
        frames = [frame_of(s, window) for window in windows]
        if None in frames:
            return None
        seen.setdefault("first", frames)
        layout = row_layout([f[2:] for f in frames], screen_width)
        if any(f[:2] != p[:2] for f, p in zip(frames, layout)):
            return None
        if exact_size and any(f[2:] != exact_size for f in frames):
            return None
        return frames, layout
    try:
        return wait_for("the player windows to settle in rows", placed, timeout=30, interval=0.2)
    except Failure:
        if "first" not in seen:
            raise Failure("the window manager framed not every player window")
        frames = seen["first"]
        described = "; ".join(f"{name} {frame}" for name, frame in zip(NAMES, frames))
        expected = [p[:2] for p in row_layout([f[2:] for f in frames], screen_width)]
        raise Failure(f"frames (left, top, width, height) are {described}; asked size "
                      f"{exact_size or 'as measured'}; rows of these frames start at {expected}")


def bare_geometry(frame, me_count):
    """Where and how large the hiding makes a window in normal state, reckoned in twips from its
    real frame: the player is the frame less 50 x 570 and the window takes the player's size;
    a window off the first column moves left by the difference and 50 per MeCount, one off the
    first row up by the difference and 570 more."""
    left, top, width, height = (v * TWIPS_PER_PIXEL for v in frame)
    player_width, player_height = width - 50, height - 570
    if left != 0:
        left = left - (width - player_width) - 50 * me_count
    if top != 0:
        top = top - (height - player_height) - 570
    return tuple(round_half_away(v / TWIPS_PER_PIXEL) for v in (left, top, player_width, player_height))


def run_unscaled(s, args):
    step(f"X server 1920x1080 and openbox; eight clips, hiding after {HIDE_SECONDS} seconds")
    s.start_display()
    prepare(s, args.clips, HIDE_SECONDS)
    windows = start_playing(s, args, 1)
    asked = tuple(v // TWIPS_PER_PIXEL for v in ASKED_TWIPS)

    step("every frame is the asked size, in rows that touch")
    frames, layout = settled_frames(s, windows, 1920, asked)
    # Neighbours touch and rows meet; the layout check said as much, this says it plainly.
    rows = sorted({f[1] for f in frames})
    if rows != [0, asked[1]]:
        raise Failure(f"rows start at {rows}, expected [0, {asked[1]}]")
    s.screenshot("framed")

    step(f"minimise {NAMES[MINIMISED]} before its hiding time")
    minimised = windows[MINIMISED]
    if any(extents(s, window) == (0, 0, 0, 0) for window in windows):
        raise Failure("a window lost its frame before the test could minimise one; the machine is too slow "
                      f"for a hiding time of {HIDE_SECONDS} s")
    s.run("xdotool", "windowminimize", "--sync", str(minimised))
    wait_for(f"{NAMES[MINIMISED]} to be minimised", lambda: wm_state(s, minimised) == "Iconic", timeout=10)

    step("the hiding: bare windows where the rule puts them, from their real frames")
    expected = {window: bare_geometry(frame, placed[2])
                for window, frame, placed in zip(windows, frames, layout) if window != minimised}

    def bare():
        return all(extents(s, window) == (0, 0, 0, 0) and s.client_geometry(window) == geometry
                   for window, geometry in expected.items())
    try:
        wait_for("every window in normal state to be bare and in its place", bare, timeout=HIDE_SECONDS + 30,
                 interval=0.3)
    except Failure:
        actual = "; ".join(f"{NAMES[windows.index(w)]} {s.client_geometry(w)} extents {extents(s, w)}"
                           for w in expected)
        wanted = "; ".join(f"{NAMES[windows.index(w)]} {g}" for w, g in expected.items())
        raise Failure(f"after the hiding: {actual}; expected (left, top, width, height) {wanted}")
    s.screenshot("bare")

    step(f"{NAMES[MINIMISED]} lost its frame, kept its outer size and is still minimised")
    outer = frames[MINIMISED]

    def lost_frame():
        return extents(s, minimised) == (0, 0, 0, 0) and s.client_geometry(minimised)[2:] == outer[2:]
    try:
        wait_for(f"{NAMES[MINIMISED]} to lose its frame and keep its size", lost_frame, timeout=15)
    except Failure:
        raise Failure(f"{NAMES[MINIMISED]} is {s.client_geometry(minimised)} with extents {extents(s, minimised)} "
                      f"({wm_state(s, minimised)}); it was {outer} with its frame")
    # A window brought back shows at once; none may come back by itself.
    for window in windows:
        if window != minimised and wm_state(s, window) != "Normal":
            raise Failure(f"{NAMES[windows.index(window)]} is {wm_state(s, window)}")
    if wm_state(s, minimised) != "Iconic":
        raise Failure(f"{NAMES[MINIMISED]} came back by itself ({wm_state(s, minimised)}) when its frame went")

    step(f"restore {NAMES[MINIMISED]}: bare, its outer rectangle kept")
    s.run("xdotool", "windowactivate", str(minimised), check=False)
    wait_for(f"{NAMES[MINIMISED]} to be restored", lambda: wm_state(s, minimised) == "Normal", timeout=15)
    try:
        wait_for(f"{NAMES[MINIMISED]} to show bare where its frame was",
                 lambda: extents(s, minimised) == (0, 0, 0, 0) and s.client_geometry(minimised) == outer, timeout=10)
    except Failure:
        raise Failure(f"restored {NAMES[MINIMISED]} is {s.client_geometry(minimised)} with extents "
                      f"{extents(s, minimised)}; expected {outer} without a frame")
    s.screenshot("restored")


def run_scaled(s, args):
    step("X server 3840x2160 and openbox, QT_SCALE_FACTOR=2; eight clips")
    s.env["QT_SCALE_FACTOR"] = "2"
    s.start_display(size=(3840, 2160))
    prepare(s, args.clips, 0)
    windows = start_playing(s, args, 2)

    step("frames of whole device pixels, neighbours touch, rows meet")
    frames, _ = settled_frames(s, windows, 3840, None)
    asked = tuple(2 * v // TWIPS_PER_PIXEL for v in ASKED_TWIPS)
    sizes = {f[2:] for f in frames}
    # The client area is whole device-independent pixels: the frame comes within one device
    # pixel of what was asked.
    if len(sizes) != 1 or any(abs(a - b) > 1 for a, b in zip(next(iter(sizes)), asked)):
        raise Failure(f"frame sizes {sorted(sizes)}, asked {asked} device pixels")
    rows = sorted({f[1] for f in frames})
    if rows != [0, frames[0][3]]:
        raise Failure(f"rows start at {rows}, expected [0, {frames[0][3]}]")
    s.screenshot("scaled")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", required=True, help="the built tessaview")
    parser.add_argument("--layout-probe", required=True, help="the built e2e_layout_probe")
    parser.add_argument("--clips", required=True, help="the folder of test clips (clip.mp4)")
    parser.add_argument("--shots", required=True, help="where the layout-*.png pictures go")
    parser.add_argument("--only", choices=["unscaled", "scaled"], help="run one session only")
    parser.add_argument("--keep", action="store_true", help="keep the temporary folders")
    args = parser.parse_args()
    args.program = str(Path(args.program).resolve())
    args.layout_probe = str(Path(args.layout_probe).resolve())
    for tool in TOOLS:
        if not shutil.which(tool):
            print(f"FAIL: {tool} is not installed (scripts/install-deps installs it)")
            return 1
    for old in Path(args.shots).glob("layout-*.png"):
        old.unlink()
    status = 0
    for name, body in (("unscaled", run_unscaled), ("scaled", run_scaled)):
        if args.only and args.only != name:
            continue
        print(f"# {name}", flush=True)
        session = Session(tempfile.mkdtemp(prefix=f"tessa-layout-{name}-"), args.shots, f"layout-{name}")
        status |= run_checked(session, lambda s: body(s, args), ["tessaview", "openbox"], args.keep)
    return status


if __name__ == "__main__":
    sys.exit(main())
