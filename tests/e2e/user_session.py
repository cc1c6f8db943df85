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
Only the standard library; the X tools are xdotool, xwininfo, xprop and ImageMagick's import.
"""

import argparse
import json
import os
import re
import select
import shutil
import subprocess
import sys
import tempfile
import time
from pathlib import Path

SCREEN_WIDTH, SCREEN_HEIGHT = 1920, 1080
TWIPS_PER_PIXEL = 15
# A new player window's outer size: the default PlayerWidth and PlayerHeight (6705 x 5865 twips).
PLAYER_FRAME = (6705 // TWIPS_PER_PIXEL, 5865 // TWIPS_PER_PIXEL)
SAMPLE_KEY = b"quillmar"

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


STARTED = time.monotonic()


class Failure(Exception):
    pass


def step(text):
    print(f"- [{time.monotonic() - STARTED:5.1f} s] {text}", flush=True)


def wait_for(what, check, timeout, interval=0.1):
    """Polls check() until it returns something true; fails naming `what` after `timeout` s."""
    deadline = time.monotonic() + timeout
    while True:
        result = check()
        if result:
            return result
        if time.monotonic() > deadline:
            raise Failure(f"timed out after {timeout:g} s waiting for {what}")
        time.sleep(interval)


# --- the settings file ---------------------------------------------------------------------------

def unescape_ini(text):
    """Undoes the program's INI escapes: \\\\ \\r \\n \\t \\xHH \\uHHHH."""
    out = []
    i = 0
    while i < len(text):
        c = text[i]
        if c != "\\" or i + 1 >= len(text):
            out.append(c)
            i += 1
            continue
        kind = text[i + 1]
        simple = {"\\": "\\", "r": "\r", "n": "\n", "t": "\t"}
        if kind in simple:
            out.append(simple[kind])
            i += 2
        elif kind in "xu":
            digits = 2 if kind == "x" else 4
            code = text[i + 2:i + 2 + digits]
            if len(code) == digits and all(d in "0123456789abcdefABCDEF" for d in code):
                out.append(chr(int(code, 16)))
                i += 2 + digits
            else:
                out.append(c)
                i += 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


def read_settings(path):
    """The [Tessaview] group of the settings file as a dict (empty while there is no file)."""
    try:
        content = path.read_text(encoding="utf-8")
    except FileNotFoundError:
        return {}
    values = {}
    section = None
    # Only blanks and tabs are trimmed: the scrambled sample list holds other white space (U+00A0).
    for line in content.split("\n"):
        stripped = line.strip(" \t\r")
        if stripped.startswith("[") and stripped.endswith("]"):
            section = stripped[1:-1]
        elif section == "Tessaview" and "=" in line and not stripped.startswith((";", "#")):
            key, value = line.split("=", 1)
            values[unescape_ini(key.strip(" \t"))] = unescape_ini(value.strip(" \t\r"))
    return values


def unscramble(text):
    """The stored sample list back to its text: one byte per character, the key cycling."""
    out = bytearray()
    for i, ch in enumerate(text):
        value = ord(ch) - SAMPLE_KEY[i % len(SAMPLE_KEY)]
        if value < 1:
            value += 255
        out.append(value)
    return out.decode("utf-8")


# --- the X session -------------------------------------------------------------------------------

class Session:
    def __init__(self, args, work):
        self.args = args
        self.work = work
        self.shots = Path(args.shots)
        self.processes = []
        self.logs = {}
        self.env = None
        self.stage = 0

    # Processes -----------------------------------------------------------------------------------
    def start(self, name, command, **kwargs):
        log = open(self.work / f"{name}.log", "wb")
        self.logs[name] = self.work / f"{name}.log"
        process = subprocess.Popen(command, stdout=kwargs.pop("stdout", log), stderr=log,
                                   env=kwargs.pop("env", self.env), **kwargs)
        self.processes.append(process)
        return process

    def stop_all(self):
        for process in reversed(self.processes):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()

    def run(self, *command, check=True):
        result = subprocess.run(command, env=self.env, capture_output=True, text=True, timeout=60)
        if check and result.returncode != 0:
            raise Failure(f"{' '.join(command)} failed ({result.returncode}): {result.stderr.strip()}")
        return result.stdout

    def start_display(self):
        read_end, write_end = os.pipe()
        # No key repeat: on a busy machine a typed key may be held long enough to repeat.
        server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{SCREEN_WIDTH}x{SCREEN_HEIGHT}x24",
             "-nolisten", "tcp", "-noreset", "-ardelay", "60000"],
            pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=open(self.work / "xvfb.log", "wb"))
        self.processes.append(server)
        os.close(write_end)
        with os.fdopen(read_end) as pipe:
            number = pipe.readline().strip()
        if not number:
            raise Failure("Xvfb did not start (see xvfb.log)")
        self.env["DISPLAY"] = f":{number}"

        self.start("openbox", ["openbox", "--sm-disable"])
        wait_for("openbox to manage the screen",
                 lambda: "window id" in self.run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK", check=False),
                 timeout=20)

    # Windows -------------------------------------------------------------------------------------
    def windows(self, name_pattern):
        result = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", name_pattern],
                                env=self.env, capture_output=True, text=True, timeout=30)
        return [int(line) for line in result.stdout.split()]

    def window(self, name_pattern, what, timeout=20):
        ids = wait_for(what, lambda: self.windows(name_pattern), timeout)
        if len(ids) != 1:
            raise Failure(f"expected one window for {what}, found {len(ids)}")
        return ids[0]

    def client_geometry(self, window):
        info = self.run("xwininfo", "-id", str(window))
        fields = {}
        for key, label in (("x", "Absolute upper-left X"), ("y", "Absolute upper-left Y"),
                           ("width", "Width"), ("height", "Height")):
            match = re.search(rf"^\s*{label}:\s*(-?\d+)", info, re.MULTILINE)
            if not match:
                raise Failure(f"xwininfo gave no {label} for window {window}")
            fields[key] = int(match.group(1))
        return fields["x"], fields["y"], fields["width"], fields["height"]

    def frame_geometry(self, window):
        """The outer frame (the window manager's decoration included): left, top, width, height."""
        x, y, width, height = self.client_geometry(window)
        extents = self.run("xprop", "-id", str(window), "_NET_FRAME_EXTENTS", check=False)
        match = re.search(r"=\s*(\d+),\s*(\d+),\s*(\d+),\s*(\d+)", extents)
        left, right, top, bottom = (int(v) for v in match.groups()) if match else (0, 0, 0, 0)
        return x - left, y - top, width + left + right, height + top + bottom

    # Input ---------------------------------------------------------------------------------------
    def move_mouse(self, x, y):
        # (xdotool's own --sync waits for a motion that never comes when the pointer is there.)
        self.run("xdotool", "mousemove", str(x), str(y))
        wait_for(f"the pointer to reach {x},{y}",
                 lambda: re.match(rf"x:{x} y:{y} ", self.run("xdotool", "getmouselocation")), timeout=10)

    def click(self, x, y):
        self.move_mouse(x, y)
        self.run("xdotool", "click", "1")

    def click_control(self, name):
        x, y, width, height = self.layout[name]
        self.click(self.main_origin[0] + x + width // 2, self.main_origin[1] + y + height // 2)

    def activate(self, window):
        self.run("xdotool", "windowactivate", "--sync", str(window))

    def keys(self, *names):
        self.run("xdotool", "key", "--clearmodifiers", *names)

    def type_text(self, text):
        self.run("xdotool", "type", "--clearmodifiers", "--delay", "25", text)

    # Pictures ------------------------------------------------------------------------------------
    def screenshot(self, label):
        self.stage += 1
        path = self.shots / f"e2e-{self.stage}-{label}.png"
        self.run("import", "-window", "root", str(path))
        print(f"  screenshot {path}")
        return path

    def grab(self, x, y, width, height):
        result = subprocess.run(["import", "-window", "root", "-crop", f"{width}x{height}+{x}+{y}",
                                 "-depth", "8", "rgb:-"],
                                env=self.env, capture_output=True, timeout=30)
        if result.returncode != 0 or len(result.stdout) != width * height * 3:
            raise Failure(f"could not grab the screen region {width}x{height}+{x}+{y}")
        return result.stdout

    # Settings ------------------------------------------------------------------------------------
    def settings(self):
        return read_settings(self.settings_file)

    def wait_for_setting(self, key, value, timeout=10):
        wait_for(f'the setting "{key}" to read "{value}" (it reads {self.settings().get(key)!r})',
                 lambda: self.settings().get(key) == value, timeout)

    def tail(self, name, lines=30):
        try:
            text = self.logs[name].read_text(errors="replace").splitlines()
        except (KeyError, OSError):
            return ""
        return "\n".join(text[-lines:])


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


def wait_for_moving_picture(s, name, window):
    x, y, width, height = s.client_geometry(window)
    region = (x, y, width, height // 2)  # the picture's upper half, away from the control bar
    # Three different pictures one after another: a still picture that merely appears after a
    # black one is not enough.
    seen = [s.grab(*region)]

    def moved():
        now = s.grab(*region)
        if now != seen[-1]:
            seen.append(now)
        return len(seen) >= 3
    wait_for(f"the picture of {name} to move", moved, timeout=10, interval=0.2)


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
    step("make the clips")
    folder, dropped = prepare_files(work)
    home = work / "home"
    (home / ".config").mkdir(parents=True)
    runtime = work / "runtime"
    runtime.mkdir(mode=0o700)

    # A user's environment of our own: a fresh settings store, nothing of the real home, and no
    # desktop's platform theme, so the folder dialog is Qt's own and answers to typing.
    env = {key: value for key, value in os.environ.items()
           if not key.startswith(("XDG_", "QT_", "TESSA_", "KDE_", "GNOME_", "WAYLAND_", "DESKTOP_SESSION"))}
    env.update({"HOME": str(home), "XDG_CONFIG_HOME": str(home / ".config"),
                "XDG_CACHE_HOME": str(home / ".cache"), "XDG_DATA_HOME": str(home / ".local/share"),
                "XDG_RUNTIME_DIR": str(runtime), "QT_QPA_PLATFORM": "xcb", "QT_QPA_PLATFORMTHEME": "generic"})
    s.env = env
    s.settings_file = home / ".config/Kestrelix/Kestrelix.conf"

    step("X server and window manager")
    s.start_display()

    step("where the main window's controls are")
    probe_env = dict(env, XDG_CONFIG_HOME=str(work / "probe-config"))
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
    empty_list = s.grab(*list_region)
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
    # The program fetches the files from the source after the drop; the entries then show.
    wait_for("the dropped files to show in the file list", lambda: s.grab(*list_region) != empty_list, timeout=15)
    source.terminate()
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
    # The program sizes new windows with the frame it measured on the main window. Under openbox
    # a sizable window's frame has a resize handle that the fixed main window's lacks, so the
    # player windows come out a few pixels taller than asked; allow for that much.
    for name, window, frame in (("alpha.mp4", first, first_frame), ("bravo.avi", second, second_frame)):
        if abs(frame[2] - PLAYER_FRAME[0]) > 2 or abs(frame[3] - PLAYER_FRAME[1]) > 6:
            raise Failure(f"{name}'s window is {frame[2]}x{frame[3]} with its frame, expected about "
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
    parser.add_argument("--program", required=True)
    parser.add_argument("--drag-source", required=True)
    parser.add_argument("--layout-probe", required=True)
    parser.add_argument("--shots", required=True)
    parser.add_argument("--keep", action="store_true", help="keep the temporary folder")
    args = parser.parse_args()
    for tool in ("Xvfb", "openbox", "xdotool", "xwininfo", "xprop", "import", "ffmpeg"):
        if not shutil.which(tool):
            print(f"FAIL: {tool} is not installed (scripts/install-deps installs it)")
            return 1
    for old in Path(args.shots).glob("e2e-*.png"):
        old.unlink()

    work = Path(tempfile.mkdtemp(prefix="tessa-e2e-"))
    session = Session(args, work)
    started = time.monotonic()
    try:
        run_session(session, args)
    except Failure as failure:
        print(f"FAIL: {failure}")
        if session.env and "DISPLAY" in session.env:
            try:
                session.screenshot("failure")
            except Exception:
                pass
        for name in ("tessaview", "dragsource", "openbox"):
            tail = session.tail(name)
            if tail:
                print(f"--- {name} (last lines) ---\n{tail}")
        print(f"(files kept in {work})")
        return 1
    finally:
        session.stop_all()
    print(f"PASS in {time.monotonic() - started:.1f} s")
    if not args.keep:
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
