#!/usr/bin/env python3
"""End-to-end test: the built tessaview driven as a user drives it.

On an X server and under a window manager of its own (Xvfb and openbox, so that the windows
of parallel tests never get in the way), with an empty settings store, the test:

  1. adds a folder of clips through "Add Folder(s)", answering the real folder dialog by typing
     the path and pressing Enter;
  2. drops two files on the file list from a drag source of its own (a real XDND drag across
     the X server, driven with the mouse);
  3. chooses "Play only" 2 and "Play in order" and presses "Start Playing";
  4. checks that two player windows open side by side from the top-left corner, captioned with
     the two dropped files' names, and that their pictures move;
  5. waits for a clip to end and the third file of the play list to come;
  6. presses "Stop" (the player windows go) and closes the main window as a user does (Alt+F4);
  7. checks the settings file: the folder list, the options, the recorded sample list.

A picture of the screen is saved after every stage as e2e-*.png in the --shots folder.
Only the standard library (and xsession.py beside it); the clips are made with ffmpeg.
"""

import argparse
import json
import os
import select
import shutil
import subprocess
import sys
import tempfile
import time
from pathlib import Path

from xsession import (TOOLS, Failure, Session, dark_pixels, run_checked, step, unscramble, wait_for,
                      wait_for_moving_picture)

TWIPS_PER_PIXEL = 15
# A new player window's outer size: the default PlayerWidth and PlayerHeight (6705 x 5865 twips).
PLAYER_FRAME = (6705 // TWIPS_PER_PIXEL, 5865 // TWIPS_PER_PIXEL)

# The clips, made by the test: four seconds of moving colours, each in its own hue and format.
# Two are dropped on the file list, two are found in the added folder; the play list holds the
# file list first, then the folder's videos in name order.
CLIPS = {
    "alpha.mp4": (0, ["-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p", "-c:a", "aac"]),
    "bravo.avi": (90, ["-c:v", "mpeg4", "-q:v", "5", "-c:a", "libmp3lame"]),
    "charlie.mov": (180, ["-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p", "-c:a", "aac"]),
    "delta.wmv": (270, ["-c:v", "wmv2", "-q:v", "5", "-c:a", "wmav2"]),
}
DROPPED = ["alpha.mp4", "bravo.avi"]
IN_FOLDER = ["charlie.mov", "delta.wmv"]
CLIP_SECONDS = 4


def same_folder(a, b):
    try:
        return bool(a) and os.path.samefile(a, b)
    except OSError:
        return False


def answer_folder_dialog(s, path):
    """Types `path` into the open folder dialog and presses Enter, until the dialog closes."""
    for attempt in range(3):
        dialog = s.window("^Please select folder:$", "the folder dialog")
        s.activate(dialog)
        s.keys("ctrl+a")
        s.type_text(path)
        if attempt == 0:
            s.screenshot("folder-dialog")
        # A completion list that happens to be open takes the first Enter for itself, and a
        # text that names no folder keeps the dialog open: look, and type it again.
        for _ in range(2):
            s.keys("Return")
            try:
                wait_for("the folder dialog to close", lambda: not s.windows("^Please select folder:$"), timeout=5)
                return
            except Failure:
                pass
    raise Failure(f"the folder dialog did not take the folder {path}")


def make_clip(path, hue, codec_arguments):
    video = f"testsrc2=size=320x240:rate=25:duration={CLIP_SECONDS},hue=h={hue}"
    audio = f"sine=frequency=440:sample_rate=22050:duration={CLIP_SECONDS}"
    result = subprocess.run(["ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i", video,
                             "-f", "lavfi", "-i", audio, "-threads", "1", *codec_arguments, str(path)],
                            capture_output=True, text=True, timeout=120)
    if result.returncode != 0:
        raise Failure(f"ffmpeg could not make {path.name}: {result.stderr.strip()}")


def prepare_files(work):
    folder = work / "My Clips"
    drops = work / "Downloads"
    folder.mkdir()
    drops.mkdir()
    for name, (hue, codec_arguments) in CLIPS.items():
        make_clip((drops if name in DROPPED else folder) / name, hue, codec_arguments)
    return folder, [drops / name for name in DROPPED]


def run_session(s, args):
    work = s.work
    home = Path(s.env["HOME"])
    step("make the clips")
    folder, dropped = prepare_files(work)

    step("X server and window manager")
    s.start_display()

    step("where the main window's controls are")
    probe_env = dict(s.env, XDG_CONFIG_HOME=str(work / "probe-config"))
    names = ["Form1", "ListView1.viewport", "PushButton15", "Option2", "Text4", "Option4", "PushButton2"]
    probe = subprocess.run([args.layout_probe, str(Path(args.program).parent), *names], env=probe_env,
                           capture_output=True, text=True, timeout=60)
    if probe.returncode != 0:
        raise Failure(f"the layout probe failed: {probe.stderr.strip()}")
    s.layout = {name: tuple(rect) for name, rect in json.loads(probe.stdout).items()}

    step("start the program with an empty settings store")
    program = s.start("tessaview", [args.program], cwd=home)
    main = s.window("^Tessaview$", "the main window")
    x, y, width, height = s.client_geometry(main)
    s.main_origin = (x, y)
    if (width, height) != s.layout["Form1"][2:]:
        raise Failure(f"the main window is {width}x{height}, the probe laid it out at "
                      f"{s.layout['Form1'][2]}x{s.layout['Form1'][3]}")
    # The window shows once start-up is over, and start-up records the sample list (a first start).
    wait_for("the sample list to be recorded", lambda: s.settings().get("Snapshot"), timeout=20)
    samples = unscramble(s.settings()["Snapshot"]).split("|")
    program_folder = Path(args.program).parent
    if not samples or any(Path(p).parent != program_folder / "Samples" or not Path(p).is_file() for p in samples):
        raise Failure(f"the recorded sample list names files outside {program_folder}/Samples: {samples}")
    s.screenshot("started")

    step('"Add Folder(s)": type the folder into the folder dialog and press Enter')
    s.click_control("PushButton15")
    answer_folder_dialog(s, str(folder))
    # The dialog gives the folder as typed; the folder list holds it normalised.
    wait_for("the chosen folder to be stored as the last folder",
             lambda: same_folder(s.settings().get("LastFolder"), folder), timeout=10)
    s.screenshot("folder-added")

    step("drop two files on the file list from another program")
    source = s.start("dragsource", [args.drag_source, "1560", "120", *map(str, dropped)], stdout=subprocess.PIPE)
    source_window = s.window("^Tessaview test drag source$", "the drag source's window")
    sx, sy, swidth, sheight = s.client_geometry(source_window)
    view = s.layout["ListView1.viewport"]
    start = (sx + swidth // 2, sy + sheight // 2)
    target = (s.main_origin[0] + view[0] + view[2] // 2, s.main_origin[1] + view[1] + view[3] // 2)
    list_region = (target[0] - view[2] // 2, target[1] - view[3] // 2, view[2], view[3])
    if dark_pixels(s.grab(*list_region)) > 20:
        raise Failure("the file list is not empty before the drop")
    s.move_mouse(*start)
    s.run("xdotool", "mousedown", "1")
    # The drag starts on the press; the moves then carry it across the screen in steps, as a
    # hand does, so that every window on the way sees it enter and leave.
    for i in range(1, 21):
        time.sleep(0.03)
        px = start[0] + (target[0] - start[0]) * i // 20
        py = start[1] + (target[1] - start[1]) * i // 20
        s.run("xdotool", "mousemove", str(px), str(py))
    for dx in (3, -3, 0):
        time.sleep(0.1)
        s.run("xdotool", "mousemove", str(target[0] + dx), str(target[1]))
    time.sleep(0.2)
    s.run("xdotool", "mouseup", "1")
    ready, _, _ = select.select([source.stdout], [], [], 15)
    if not ready:
        raise Failure("the drag did not end (the drag source is still waiting for its drop)")
    report = source.stdout.readline().decode().strip()
    if report != "drop: copy":
        raise Failure(f"the file list did not take the drop: the drag source reported {report!r}")
    # The program fetches the files from the source after the drop (so the source stays up until
    # the end); the two entries then show as two lines of text.
    wait_for("the dropped files to show in the file list", lambda: dark_pixels(s.grab(*list_region)) > 300,
             timeout=15)
    s.screenshot("files-dropped")

    step('choose "Play only" 2 and "Play in order"')
    s.click_control("Option2")
    s.wait_for_setting("Option2", "True")
    s.click_control("Text4")
    s.keys("ctrl+a")
    s.type_text("2")
    s.wait_for_setting("Text4", "2")
    s.click_control("Option4")
    s.wait_for_setting("Option4", "True")
    s.screenshot("options-chosen")

    step('"Start Playing": two player windows side by side from the top-left corner')
    s.click_control("PushButton2")
    first = s.window(r"^alpha\.mp4$", "a player window captioned alpha.mp4")
    second = s.window(r"^bravo\.avi$", "a player window captioned bravo.avi")
    # The window manager frames the windows after they are placed; give it time to settle.
    def placed():
        a, b = s.frame_geometry(first), s.frame_geometry(second)
        return (a, b) if a[:2] == (0, 0) and b[:2] == (a[2], 0) else None
    try:
        first_frame, second_frame = wait_for("the player windows to settle in their places", placed, timeout=10)
    except Failure:
        raise Failure(f"player windows misplaced: alpha.mp4 at {s.frame_geometry(first)}, bravo.avi at "
                      f"{s.frame_geometry(second)} (left, top, width, height of the frame); expected the "
                      f"first at 0,0 and the second at the first one's right edge, top 0")
    for name, window, frame in (("alpha.mp4", first, first_frame), ("bravo.avi", second, second_frame)):
        if frame[2:] != PLAYER_FRAME:
            raise Failure(f"{name}'s window is {frame[2]}x{frame[3]} with its frame, expected "
                          f"{PLAYER_FRAME[0]}x{PLAYER_FRAME[1]} (the default player size); its client area is "
                          f"{s.client_geometry(window)}, the frame extents "
                          f"{s.run('xprop', '-id', str(window), '_NET_FRAME_EXTENTS').strip()}")
    if len(s.windows(r"^(charlie\.mov|delta\.wmv)$")):
        raise Failure('more than two player windows opened with "Play only" 2')
    s.screenshot("playing")

    step("the pictures move")
    for name, window in (("alpha.mp4", first), ("bravo.avi", second)):
        wait_for_moving_picture(s, name, window)

    step("a clip ends and the next one of the play list comes")
    third = s.window(r"^charlie\.mov$", "a player window to move on to charlie.mov", timeout=30)
    wait_for_moving_picture(s, "charlie.mov", third)
    s.screenshot("next-clip")

    step('"Stop": the player windows close')
    s.click_control("PushButton2")
    wait_for("the player windows to close",
             lambda: not s.windows(r"^(alpha\.mp4|bravo\.avi|charlie\.mov|delta\.wmv)$"), timeout=15)
    s.screenshot("stopped")

    step("close the main window (Alt+F4 through the window manager)")
    s.activate(main)
    s.keys("alt+F4")
    try:
        program.wait(timeout=20)
    except subprocess.TimeoutExpired:
        raise Failure("the program did not end after its main window was closed")
    if program.returncode != 0:
        raise Failure(f"the program ended with status {program.returncode}")

    step("the settings file holds the folder list and the options")
    stored = s.settings()
    expected = {"Listview5": f"{folder}/;", "Option1": "False", "Option2": "True",
                "Option3": "False", "Option4": "True", "Text4": "2"}
    wrong = {key: stored.get(key) for key, value in expected.items() if stored.get(key) != value}
    if wrong:
        raise Failure(f"settings differ from what the user chose: {wrong} (expected {expected})")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", required=True, help="the built tessaview")
    parser.add_argument("--drag-source", required=True, help="the built e2e_drag_source")
    parser.add_argument("--layout-probe", required=True, help="the built e2e_layout_probe")
    parser.add_argument("--shots", required=True, help="where the e2e-*.png pictures go")
    parser.add_argument("--keep", action="store_true", help="keep the temporary folder")
    args = parser.parse_args()
    args.program = str(Path(args.program).resolve())
    args.drag_source = str(Path(args.drag_source).resolve())
    args.layout_probe = str(Path(args.layout_probe).resolve())
    for tool in (*TOOLS, "ffmpeg"):
        if not shutil.which(tool):
            print(f"FAIL: {tool} is not installed (scripts/install-deps installs it)")
            return 1
    for old in Path(args.shots).glob("e2e-*.png"):
        old.unlink()
    session = Session(tempfile.mkdtemp(prefix="tessa-e2e-"), args.shots, "e2e")
    return run_checked(session, lambda s: run_session(s, args), ["tessaview", "dragsource", "openbox"], args.keep)


if __name__ == "__main__":
    sys.exit(main())
