#!/usr/bin/env python3
"""Takes the README's pictures from a real session with the built program (scripts/make-readme-shots):

  docs/main-window.png  the main window after "Load Sample/Example Videos", with loop, hiding
                        after 8 seconds and "Play in order" chosen;
  docs/playing.png      the whole screen after "Start Playing": a window per sample, in rows from
                        the top-left corner, with their frames and controls;
  docs/bare.png         the same once the hiding timer has taken the frames and controls away;
  docs/feedback.png     a paused player window with the note that Up shows over its picture;
  docs/player-menu.png  a player window's menu, opened with the right mouse button.

Xvfb at 1920x1080 with openbox, and a settings store of its own (the user's is never touched).
"""

import argparse
import json
import re
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

from xsession import TOOLS, Failure, Session, popup_windows, run_checked, step, wait_for, wait_for_moving_picture


def program_folder(program):
    """Where the program finds its resources: <prefix>/share/tessaview once installed, beside
    the program in the build tree."""
    installed = Path(program).parent.parent / "share/tessaview"
    return installed if installed.is_dir() else Path(program).parent


def frame_extents(s, window):
    extents = s.run("xprop", "-id", str(window), "_NET_FRAME_EXTENTS", check=False)
    match = re.search(r"=\s*(\d+),\s*(\d+),\s*(\d+),\s*(\d+)", extents)
    return tuple(int(v) for v in match.groups()) if match else (0, 0, 0, 0)


def save(s, source, target, crop=None):
    command = ["convert", str(source)]
    if crop:
        command += ["-crop", "{2}x{3}+{0}+{1}".format(*crop), "+repage"]
    s.run(*command, "-strip", str(target))
    print(f"  {target}")


def take(s, args):
    docs = Path(args.docs)
    step("start the program and find its controls")
    s.start_display()
    names = ["Form1", "PushButton5", "Check1", "Check2", "Text3", "Option4", "PushButton2"]
    probe = subprocess.run([args.layout_probe, str(program_folder(args.program)), *names],
                           env=dict(s.env, XDG_CONFIG_HOME=str(s.work / "probe-config")),
                           capture_output=True, text=True, timeout=60)
    if probe.returncode != 0:
        raise Failure(f"the layout probe failed: {probe.stderr.strip()}")
    s.layout = {name: tuple(rect) for name, rect in json.loads(probe.stdout).items()}
    program = s.start("tessaview", [args.program], cwd=s.env["HOME"])
    main = s.window("^Tessaview$", "the main window")
    x, y, _, _ = s.client_geometry(main)
    s.main_origin = (x, y)

    step("load the samples and choose the options")
    s.click_control("PushButton5")
    wait_for("the question about the samples' folder", lambda: len(s.windows("^Tessaview$")) == 2, timeout=20)
    s.keys("Escape")
    wait_for("the question to close", lambda: len(s.windows("^Tessaview$")) == 1, timeout=10)
    for box, key in (("Check1", "Check1"), ("Check2", "Check2")):
        bx, by, _, bheight = s.layout[box]
        s.click(x + bx + 8, y + by + bheight // 2)  # on the box itself, clear of Text3
        s.wait_for_setting(key, "1")
    s.click_control("Text3")
    s.keys("ctrl+a")
    s.type_text("8")
    s.wait_for_setting("Text3", "8")
    s.click_control("Option4")
    s.wait_for_setting("Option4", "True")
    s.run("xdotool", "mousemove", "1900", "1060")  # no hover highlight in the picture
    shot = s.screenshot("main")
    save(s, shot, docs / "main-window.png", s.frame_geometry(main))

    step('"Start Playing"')
    s.click_control("PushButton2")
    s.run("xdotool", "mousemove", "1900", "1060")
    samples = sorted(p.name for p in (program_folder(args.program) / "Samples").iterdir())
    any_sample = "^(" + "|".join(re.escape(name) for name in samples) + ")$"
    wait_for(f"{len(samples)} player windows", lambda: len(s.windows(any_sample)) == len(samples), timeout=30)
    windows = s.windows(any_sample)
    for window in windows:
        wait_for_moving_picture(s, s.run("xdotool", "getwindowname", str(window)).strip(), window)
    save(s, s.screenshot("playing"), docs / "playing.png")

    step("wait for the hiding timer")
    wait_for("the player windows to lose their frames",
             lambda: all(frame_extents(s, w) == (0, 0, 0, 0) for w in windows), timeout=20)
    for window in windows:
        wait_for_moving_picture(s, s.run("xdotool", "getwindowname", str(window)).strip(), window)
    save(s, s.screenshot("bare"), docs / "bare.png")

    step("again without hiding: a note over a paused picture, and a window's menu")
    s.click_control("PushButton2")
    wait_for("the player windows to close", lambda: not s.windows(any_sample), timeout=20)
    bx, by, _, bheight = s.layout["Check2"]
    s.click(x + bx + 8, y + by + bheight // 2)
    s.wait_for_setting("Check2", "0")
    s.click_control("PushButton2")
    wait_for(f"{len(samples)} player windows", lambda: len(s.windows(any_sample)) == len(samples), timeout=30)
    first, second = sorted(s.windows(any_sample), key=lambda w: s.client_geometry(w)[:2])[:2]
    for window in (first, second):
        wait_for_moving_picture(s, s.run("xdotool", "getwindowname", str(window)).strip(), window)
    s.activate(first)
    s.keys("space")
    fx, fy, fwidth, fheight = s.client_geometry(first)
    still = wait_for("the paused picture to stand still",
                     lambda: (lambda one: one if one == s.grab(fx, fy, fwidth, fheight // 2) else None)(
                         s.grab(fx, fy, fwidth, fheight // 2)), timeout=10, interval=0.3)
    s.keys("Up")
    wait_for("the volume note", lambda: s.grab(fx, fy, fwidth, fheight // 2) != still, timeout=10, interval=0.05)
    save(s, s.screenshot("feedback"), docs / "feedback.png", s.frame_geometry(first))
    sx, sy, swidth, sheight = s.client_geometry(second)
    s.move_mouse(sx + swidth // 2, sy + sheight // 3)
    before = popup_windows(s)
    s.run("xdotool", "click", "3")
    menu = wait_for("the menu", lambda: [w for w in popup_windows(s) if w not in before], timeout=10)[0]
    left, top, width, height = s.frame_geometry(second)
    mx, my, mwidth, mheight = s.client_geometry(menu)
    right, bottom = max(left + width, mx + mwidth) + 8, max(top + height, my + mheight) + 8
    save(s, s.screenshot("menu"), docs / "player-menu.png", (left, top, right - left, bottom - top))
    s.keys("Escape")

    s.click_control("PushButton2")
    s.activate(main)
    s.keys("alt+F4")
    program.wait(timeout=20)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", required=True, help="the built or the installed tessaview")
    parser.add_argument("--layout-probe", required=True, help="the built e2e_layout_probe")
    parser.add_argument("--docs", required=True, help="where the pictures go")
    args = parser.parse_args()
    args.program = str(Path(args.program).resolve())
    args.layout_probe = str(Path(args.layout_probe).resolve())
    for tool in (*TOOLS, "convert"):
        if not shutil.which(tool):
            print(f"FAIL: {tool} is not installed (scripts/install-deps installs it)")
            return 1
    work = tempfile.mkdtemp(prefix="tessa-shots-")
    session = Session(work, work, "readme")
    return run_checked(session, lambda s: take(s, args), ["tessaview", "openbox"])


if __name__ == "__main__":
    sys.exit(main())
