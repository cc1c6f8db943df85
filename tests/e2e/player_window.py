#!/usr/bin/env python3
"""End-to-end test: a player window's keys, menu, full screen, snapshots and notices under a
real window manager.

The built tessaview runs on an X server (1920x1080) and openbox of its own, with a settings
store that lists a folder of two clips and a file that is no video, and asks for "Play all
videos", "Play in order", "Mute audio" and hiding after HIDE_SECONDS. Then, as a user would:

  - the window of the file that is no video shows its name and why over its black picture;
  - Space pauses a window and Up turns its sound on: "Volume: 50%" shows over the picture for
    about a second, then the picture is as it was;
  - S saves a PNG of the video's own size (320x240) in ~/Pictures/Tessaview;
  - the right button opens the window's menu;
  - F fills the screen, the controls show there while the pointer moves, and Esc puts the
    framed window back exactly;
  - a window in full screen when its hiding falls due keeps its frame until it leaves full
    screen, and is then bare where the hiding rule puts it;
  - keys go to the bare window under the pointer without a click: F, Esc;
  - Q closes every player window and "Start Playing" works again at once.

Pictures of each stage go to --shots as player-*.png. Only the standard library (and
xsession.py beside it).
"""

import argparse
import re
import shutil
import struct
import sys
import tempfile
from pathlib import Path

from window_layout import bare_geometry, extents, frame_of, press_start, start_button
from xsession import SCREEN_HEIGHT, SCREEN_WIDTH, TOOLS, Failure, Session, popup_windows, run_checked, step, \
    wait_for, wait_for_moving_picture

HIDE_SECONDS = 30  # time enough for what comes before the hiding, on a busy machine
CLIPS = ["a.mp4", "b.mp4"]
JUNK = "junk.mp4"


def prepare(s, clips):
    folder = s.work / "Videos"
    folder.mkdir()
    for name in CLIPS:
        shutil.copyfile(Path(clips) / "clip.mp4", folder / name)
    (folder / JUNK).write_text("this is no video\n")
    values = {"Option1": "True", "Option2": "False", "Option3": "False", "Option4": "True",
              "Check1": "1", "Check5": "1", "Check2": "1", "Text3": str(HIDE_SECONDS), "Listview5": f"{folder}/;"}
    s.write_settings(values)


def bright(rgb):
    return sum(1 for i in range(0, len(rgb) - 2, 3) if min(rgb[i], rgb[i + 1], rgb[i + 2]) > 200)


def light_grey(rgb):
    """Pixels of the control bar's face colour (a light grey): the picture is black around it."""
    return sum(1 for i in range(0, len(rgb) - 2, 3)
               if min(rgb[i], rgb[i + 1], rgb[i + 2]) > 200 and max(rgb[i], rgb[i + 1], rgb[i + 2]) - min(
                   rgb[i], rgb[i + 1], rgb[i + 2]) < 12)


def upper_half(s, window):
    x, y, width, height = s.client_geometry(window)
    return s.grab(x, y, width, height // 2)


def center(s, window):
    x, y, width, height = s.client_geometry(window)
    return x + width // 2, y + height // 3


def png_size(path):
    with open(path, "rb") as file:
        head = file.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n":
        raise Failure(f"{path} is no PNG")
    return struct.unpack(">II", head[16:24])


def run(s, args):
    step("X server and openbox; two clips and a file that is no video")
    s.start_display()
    prepare(s, args.clips)
    button = start_button(s, args)
    program = s.start("tessaview", [args.program], cwd=s.env["HOME"])
    main = s.window("^Tessaview$", "the main window")
    windows = press_start(s, main, button, CLIPS + [JUNK], program)
    a, b, junk = windows["a.mp4"], windows["b.mp4"], windows[JUNK]
    for name in CLIPS:
        wait_for_moving_picture(s, name, windows[name])

    step("the file that is no video says so over its black picture")
    wait_for("the notice over junk.mp4's picture", lambda: bright(upper_half(s, junk)) > 100, timeout=20)
    s.screenshot("notice")

    step("Space pauses a.mp4; Up turns its sound on and shows the volume for a second")
    s.activate(a)
    s.keys("space")
    paused = wait_for("a.mp4's picture to stand still", lambda: (lambda one: one if one == upper_half(s, a) else None)(
        upper_half(s, a)), timeout=10, interval=0.3)
    s.keys("Up")
    wait_for("the volume shown over the picture", lambda: upper_half(s, a) != paused, timeout=10, interval=0.05)
    shot = s.screenshot("feedback")
    wait_for("the text to go", lambda: upper_half(s, a) == paused, timeout=10, interval=0.1)

    step("S saves a snapshot of the video's own size")
    s.keys("s")
    folder = Path(s.env["HOME"]) / "Pictures/Tessaview"
    # The file appears as its writing begins: wait until it is written to its end (the PNG's
    # last chunk, IEND, closes it).
    saved = wait_for("a snapshot in ~/Pictures/Tessaview",
                     lambda: [p for p in sorted(folder.glob("a *.png")) if p.read_bytes().endswith(b"IEND\xaeB`\x82")],
                     timeout=20)
    if len(saved) != 1 or not re.fullmatch(r"a \d+-\d\d-\d\d\.\d\d\d w1\.png", saved[0].name):
        raise Failure(f"snapshots {[p.name for p in saved]}")
    if png_size(saved[0]) != (320, 240):
        raise Failure(f"{saved[0].name} is {png_size(saved[0])}, the video is 320x240")

    step("the right button opens the window's menu")
    before = popup_windows(s)
    s.move_mouse(*center(s, b))
    s.run("xdotool", "click", "3")
    menus = wait_for("a menu", lambda: [w for w in popup_windows(s) if w not in before], timeout=10)
    s.screenshot("menu")
    s.keys("Escape")
    wait_for("the menu to close", lambda: not [w for w in popup_windows(s) if w in menus], timeout=10)

    step("F fills the screen; Esc puts the framed window back exactly")
    s.activate(a)
    framed = (s.client_geometry(a), extents(s, a))
    s.keys("f")
    wait_for("a.mp4 to fill the screen", lambda: s.client_geometry(a) == (0, 0, SCREEN_WIDTH, SCREEN_HEIGHT),
             timeout=10)
    s.screenshot("full-screen")
    # The controls show while the pointer moves, and go again a moment after it stops.
    bottom = lambda: light_grey(s.grab(0, SCREEN_HEIGHT - 12, SCREEN_WIDTH, 4))
    s.move_mouse(SCREEN_WIDTH // 2, SCREEN_HEIGHT // 2)
    s.move_mouse(SCREEN_WIDTH // 2 + 40, SCREEN_HEIGHT // 2 + 20)
    wait_for("the controls at the bottom of the screen", lambda: bottom() > SCREEN_WIDTH, timeout=10, interval=0.05)
    wait_for("the controls to go", lambda: bottom() == 0, timeout=10, interval=0.2)
    s.keys("Escape")
    wait_for("a.mp4 back as it was", lambda: (s.client_geometry(a), extents(s, a)) == framed, timeout=10)

    step("b.mp4 in full screen when the hiding falls due keeps its frame until it leaves")
    if any(extents(s, w) == (0, 0, 0, 0) for w in windows.values()):
        raise Failure(f"the windows lost their frames before the test got here; the machine is too slow "
                      f"for a hiding time of {HIDE_SECONDS} s")
    s.activate(b)
    frame_b = frame_of(s, b)
    s.keys("f")
    wait_for("b.mp4 to fill the screen", lambda: s.client_geometry(b) == (0, 0, SCREEN_WIDTH, SCREEN_HEIGHT),
             timeout=10)
    wait_for("a.mp4 to lose its frame", lambda: extents(s, a) == (0, 0, 0, 0), timeout=HIDE_SECONDS + 30,
             interval=0.5)
    # The windows' hiding times fell due together: b.mp4's has come too.
    if s.client_geometry(b) != (0, 0, SCREEN_WIDTH, SCREEN_HEIGHT):
        raise Failure(f"b.mp4 left full screen when its hiding fell due: {s.client_geometry(b)}")
    s.keys("Escape")
    # The second window of the first row: MeCount 4.
    expected = bare_geometry(frame_b, 4)
    try:
        wait_for("b.mp4 to be bare where the hiding puts it",
                 lambda: extents(s, b) == (0, 0, 0, 0) and s.client_geometry(b) == expected, timeout=15)
    except Failure:
        raise Failure(f"b.mp4 is {s.client_geometry(b)} with extents {extents(s, b)}; expected {expected} bare "
                      f"(its frame was {frame_b})")
    s.screenshot("bare-after-full-screen")

    step("keys go to the bare window under the pointer")
    s.move_mouse(*center(s, a))
    wait_for("a.mp4 to take the keyboard", lambda: s.run("xdotool", "getactivewindow").strip() == str(a), timeout=10)
    bare_a = s.client_geometry(a)
    s.keys("f")
    wait_for("a.mp4 to fill the screen", lambda: s.client_geometry(a) == (0, 0, SCREEN_WIDTH, SCREEN_HEIGHT),
             timeout=10)
    s.keys("Escape")
    wait_for("a.mp4 back, bare", lambda: s.client_geometry(a) == bare_a and extents(s, a) == (0, 0, 0, 0),
             timeout=10)

    step("Q closes every player window; Start Playing works again at once")
    s.keys("q")
    wait_for("every player window to close",
             lambda: not any(s.windows(f"^{re.escape(name)}$") for name in CLIPS + [JUNK]), timeout=15)
    press_start(s, main, button, CLIPS + [JUNK], program)
    s.screenshot("again")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", required=True, help="the built tessaview")
    parser.add_argument("--layout-probe", required=True, help="the built e2e_layout_probe")
    parser.add_argument("--clips", required=True, help="the folder of test clips (clip.mp4)")
    parser.add_argument("--shots", required=True, help="where the player-*.png pictures go")
    parser.add_argument("--keep", action="store_true", help="keep the temporary folder")
    args = parser.parse_args()
    args.program = str(Path(args.program).resolve())
    args.layout_probe = str(Path(args.layout_probe).resolve())
    for tool in TOOLS:
        if not shutil.which(tool):
            print(f"FAIL: {tool} is not installed (scripts/install-deps installs it)")
            return 1
    for old in Path(args.shots).glob("player-*.png"):
        old.unlink()
    session = Session(tempfile.mkdtemp(prefix="tessa-player-"), args.shots, "player")
    return run_checked(session, lambda s: run(s, args), ["tessaview", "openbox"], args.keep)


if __name__ == "__main__":
    sys.exit(main())
