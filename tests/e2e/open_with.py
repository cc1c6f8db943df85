#!/usr/bin/env python3
"""End-to-end test of "Open With": the built tessaview started as a file manager starts it,
through the desktop entry's Exec line with its %F expanded to the chosen files.

On an X server and under a window manager of its own, with "Play all videos" and "Play in
order" stored beforehand and a folder list kept from earlier plain starts, the test:

  1. opens two clips (names with blanks) through the Exec line: two player windows open,
     captioned with their names, and their pictures move;
  2. closes the main window: the program ends, and the stored folder list is as it was;
  3. opens a folder of two clips the same way: the folder's clips play once its scan is done;
  4. closes again: the stored folder list is still as it was.

A picture of the screen is saved after every stage as openwith-*.png in the --shots folder.
Only the standard library (and xsession.py beside it).
"""

import argparse
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

from xsession import TOOLS, Failure, Session, run_checked, step, wait_for, wait_for_moving_picture

APP_ID = "com.kestrelix.Tessaview"
# Kept from earlier plain starts; a run started with paths must neither show nor replace it.
KEPT_FOLDERS = "/kept/from/plain/starts/;"


def desktop_exec(entry_path):
    for line in entry_path.read_text(encoding="utf-8").splitlines():
        if line.startswith("Exec="):
            return line[len("Exec="):]
    raise Failure(f"{entry_path} has no Exec line")


def expand_exec(exec_line, files):
    """The Exec line as a file manager runs it: %F becomes one argument per file, other field
    codes go, and no shell ever sees the names."""
    command = []
    for word in shlex.split(exec_line):
        if word == "%F":
            command.extend(str(f) for f in files)
        elif not re.fullmatch(r"%[a-zA-Z]", word):
            command.append(word)
    return command


def store_options(s):
    """"Play all videos" and "Play in order", and loop, so that the 3-second clips still move
    when their pictures are looked at."""
    s.settings_file.parent.mkdir(parents=True, exist_ok=True)
    s.settings_file.write_text("[Tessaview]\nOption1=True\nOption2=False\nOption3=False\nOption4=True\n"
                               f"Check1=1\nListview5={KEPT_FOLDERS}\n", encoding="utf-8")


def play_through_exec_line(s, command, names, label):
    """Starts `command`; waits for one playing window per name, side by side in the order of
    `names` (the play list's order); closes the main window and checks the stored folder list."""
    program = s.start("tessaview", command, cwd=s.work)
    windows = []
    for name in names:
        try:
            windows.append(s.window("^" + name.replace(".", r"\.") + "$", f"a player window captioned {name}",
                                    timeout=30))
        except Failure as failure:
            # The main window and a message box both carry the program's title.
            if len(s.windows("^Tessaview$")) > 1:
                raise Failure(f"{failure}; a message box is open instead (see the picture)")
            raise
    main = s.window("^Tessaview$", "the main window")

    def in_order():
        lefts = [s.frame_geometry(w)[0] for w in windows]
        return lefts == sorted(lefts) and len(set(lefts)) == len(lefts)
    wait_for(f"the player windows to stand side by side in the play list's order {names}", in_order, timeout=10)
    players = s.windows(r"\.(mp4|avi|mov|wmv)$")
    if len(players) != len(names):
        raise Failure(f"expected {len(names)} player windows, found {len(players)}")
    s.screenshot(label)
    for name, window in zip(names, windows):
        wait_for_moving_picture(s, name, window)

    s.activate(main)
    s.keys("alt+F4")
    try:
        program.wait(timeout=20)
    except subprocess.TimeoutExpired:
        raise Failure("the program did not end after its main window was closed")
    if program.returncode != 0:
        raise Failure(f"the program ended with status {program.returncode}")
    kept = s.settings().get("Listview5")
    if kept != KEPT_FOLDERS:
        raise Failure(f"the stored folder list reads {kept!r} after a run started with paths; "
                      f"it was {KEPT_FOLDERS!r}")


def run_test(s, args):
    clips = Path(args.clips)
    exec_line = desktop_exec(Path(args.source) / "packaging" / f"{APP_ID}.desktop")
    if "%F" not in shlex.split(exec_line):
        raise Failure(f"the Exec line {exec_line!r} takes no list of files (%F)")

    step("the clips, and the program on the PATH as the desktop entry names it")
    chosen = s.work / "Chosen"
    folder = s.work / "Folder of clips"
    chosen.mkdir()
    folder.mkdir()
    files = [chosen / "first clip.mp4", chosen / "second clip.avi"]
    shutil.copy(clips / "clip.mp4", files[0])
    shutil.copy(clips / "clip.avi", files[1])
    shutil.copy(clips / "clip.mov", folder / "one.mov")
    shutil.copy(clips / "clip.wmv", folder / "two.wmv")
    bin_dir = s.work / "bin"
    bin_dir.mkdir()
    (bin_dir / "tessaview").symlink_to(args.program)
    s.env["PATH"] = f"{bin_dir}{os.pathsep}{s.env.get('PATH', '')}"
    store_options(s)

    s.start_display()

    step("open two files with Tessaview: both play at once")
    command = expand_exec(exec_line, files)
    if shutil.which(command[0], path=s.env["PATH"]) != str(bin_dir / "tessaview"):
        raise Failure(f"the Exec line {exec_line!r} does not start the program under test")
    play_through_exec_line(s, command, [f.name for f in files], "two-files")

    step("open a folder with Tessaview: its clips play once it has been scanned")
    play_through_exec_line(s, expand_exec(exec_line, [folder]), ["two.wmv", "one.mov"], "folder")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", required=True, help="the built tessaview")
    parser.add_argument("--source", required=True, help="the source folder (for the desktop entry)")
    parser.add_argument("--clips", required=True, help="a folder with clip.mp4, clip.avi, clip.mov and clip.wmv")
    parser.add_argument("--shots", required=True, help="where the openwith-*.png pictures go")
    parser.add_argument("--keep", action="store_true", help="keep the temporary folder")
    args = parser.parse_args()
    args.program = str(Path(args.program).resolve())
    for tool in TOOLS:
        if not shutil.which(tool):
            print(f"FAIL: {tool} is not installed (scripts/install-deps installs it)")
            return 1
    for old in Path(args.shots).glob("openwith-*.png"):
        old.unlink()
    session = Session(tempfile.mkdtemp(prefix="tessa-openwith-"), args.shots, "openwith")
    return run_checked(session, lambda s: run_test(s, args), ["tessaview", "openbox"], args.keep)


if __name__ == "__main__":
    sys.exit(main())
