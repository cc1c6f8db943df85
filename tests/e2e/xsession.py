"""What the Tessaview tests that drive real programs share: an X server and a window manager of
their own, windows found by caption, mouse and keyboard through xdotool, pictures of the screen,
and the program's settings file read back. Only the standard library; the X tools are Xvfb,
openbox, xdotool, xwininfo, xprop and ImageMagick's import.
"""

import os
import re
import shutil
import subprocess
import time
from pathlib import Path

SCREEN_WIDTH, SCREEN_HEIGHT = 1920, 1080
SAMPLE_KEY = b"quillmar"
TOOLS = ("Xvfb", "openbox", "xdotool", "xwininfo", "xprop", "import")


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


def user_environment(work):
    """A user's environment of our own under `work`: a fresh settings store, nothing of the real
    home or the real desktop session, and no desktop's platform theme, so that Qt's own dialogs
    open and answer to typing."""
    home = Path(work) / "home"
    (home / ".config").mkdir(parents=True, exist_ok=True)
    runtime = Path(work) / "runtime"
    runtime.mkdir(mode=0o700, exist_ok=True)
    env = {key: value for key, value in os.environ.items()
           if not key.startswith(("XDG_", "QT_", "TESSA_", "KDE_", "GNOME_", "WAYLAND_", "DESKTOP_SESSION",
                                  "SESSION_MANAGER", "DBUS_SESSION_BUS_ADDRESS", "DISPLAY"))}
    env.update({"HOME": str(home), "XDG_CONFIG_HOME": str(home / ".config"),
                "XDG_CACHE_HOME": str(home / ".cache"), "XDG_DATA_HOME": str(home / ".local/share"),
                "XDG_RUNTIME_DIR": str(runtime), "QT_QPA_PLATFORM": "xcb", "QT_QPA_PLATFORMTHEME": "generic"})
    return env


# --- the X session -------------------------------------------------------------------------------

class Session:
    """One X session: the processes started in it, their logs, and what the test knows of it."""

    def __init__(self, work, shots, shot_prefix):
        self.work = Path(work)
        self.shots = Path(shots)
        self.shot_prefix = shot_prefix
        self.processes = []
        self.logs = {}
        self.env = user_environment(self.work)
        self.settings_file = Path(self.env["XDG_CONFIG_HOME"]) / "Kestrelix/Kestrelix.conf"
        self.stage = 0
        self.layout = {}  # control name -> (x, y, width, height) in the main window's client area
        self.main_origin = (0, 0)  # the main window's client area on the screen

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

    def start_display(self, window_manager=True, size=(SCREEN_WIDTH, SCREEN_HEIGHT)):
        read_end, write_end = os.pipe()
        # No key repeat: on a busy machine a typed key may be held long enough to repeat.
        server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{size[0]}x{size[1]}x24",
             "-nolisten", "tcp", "-noreset", "-ardelay", "60000"],
            pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=open(self.work / "xvfb.log", "wb"))
        self.processes.append(server)
        os.close(write_end)
        with os.fdopen(read_end) as pipe:
            number = pipe.readline().strip()
        if not number:
            raise Failure("Xvfb did not start (see xvfb.log)")
        self.env["DISPLAY"] = f":{number}"
        if not window_manager:
            return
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
        path = self.shots / f"{self.shot_prefix}-{self.stage}-{label}.png"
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

    def write_settings(self, values):
        """Stores `values` (stored name to text) as the program's whole settings file."""
        self.settings_file.parent.mkdir(parents=True, exist_ok=True)
        self.settings_file.write_text("[Tessaview]\n" + "".join(f"{key}={value}\n" for key, value in values.items()))

    def wait_for_setting(self, key, value, timeout=10):
        wait_for(f'the setting "{key}" to read "{value}" (it reads {self.settings().get(key)!r})',
                 lambda: self.settings().get(key) == value, timeout)

    def tail(self, name, lines=30):
        try:
            text = self.logs[name].read_text(errors="replace").splitlines()
        except (KeyError, OSError):
            return ""
        return "\n".join(text[-lines:])


def popup_windows(s):
    """The visible override-redirect windows (menus and the like), as window ids."""
    tree = s.run("xwininfo", "-root", "-children")
    found = []
    for wid in re.findall(r"^\s+(0x[0-9a-f]+) ", tree, re.MULTILINE):
        attributes = s.run("xwininfo", "-id", wid, check=False)
        if "Map State: IsViewable" in attributes and "Override Redirect State: yes" in attributes:
            found.append(int(wid, 16))
    return found


def wait_for_moving_picture(s, name, window):
    """Waits until the upper half of a player window's client area shows three different
    pictures one after another."""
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
    # A minute for a loaded machine or a sanitized program; a moving picture ends the wait at once.
    wait_for(f"the picture of {name} to move", moved, timeout=60, interval=0.2)


def dark_pixels(rgb):
    """How many pixels of an RGB picture are dark, as text on a light list is."""
    return sum(1 for i in range(0, len(rgb) - 2, 3) if max(rgb[i], rgb[i + 1], rgb[i + 2]) < 96)


def skin_button_area(rgb, width):
    """The bounding box (left, top, right, bottom) and pixel count of the skin's orange in an RGB
    picture `width` pixels wide: "Start Playing" is painted in it (#f5a25d to #df6c33), and
    nothing else is that colour in that size. Unskinned, the button is grey and the count is 0."""
    count = 0
    left = top = 1 << 30
    right = bottom = -1
    for index in range(0, len(rgb) - 2, 3):
        r, g, b = rgb[index], rgb[index + 1], rgb[index + 2]
        if r >= 0xd0 and 0x60 <= g <= 0xb8 and b <= 0x70:
            count += 1
            x, y = (index // 3) % width, (index // 3) // width
            left, top, right, bottom = min(left, x), min(top, y), max(right, x), max(bottom, y)
    return (left, top, right, bottom), count


def run_checked(session, body, logs, keep=False):
    """Runs body(session); on a Failure prints it with a last picture and the logs' tails.
    Returns the exit status; the session's processes are ended either way."""
    started = time.monotonic()
    try:
        body(session)
    except Failure as failure:
        print(f"FAIL: {failure}")
        if "DISPLAY" in session.env:
            try:
                session.screenshot("failure")
            except Exception:  # the picture is a help, never the verdict
                pass
        for name in logs:
            tail = session.tail(name)
            if tail:
                print(f"--- {name} (last lines) ---\n{tail}")
        print(f"(files kept in {session.work})")
        return 1
    finally:
        session.stop_all()
    print(f"PASS in {time.monotonic() - started:.1f} s")
    if not keep:
        shutil.rmtree(session.work, ignore_errors=True)
    return 0
