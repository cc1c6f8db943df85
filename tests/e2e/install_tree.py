#!/usr/bin/env python3
"""Installation test: `cmake --install` into a temporary prefix puts every file in its standard
place and nothing else, the installed desktop entry and AppStream metadata pass their
validators, and the program started through the desktop entry's Exec line, with a fresh
settings store, finds its program folder under <prefix>/share/tessaview: the skin is applied
and the sample list names the installed samples.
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

from xsession import TOOLS, Failure, Session, run_checked, skin_button_area, step, unscramble, wait_for

APP_ID = "com.kestrelix.Tessaview"


def expected_files(source):
    files = {"bin/tessaview", f"share/applications/{APP_ID}.desktop", f"share/metainfo/{APP_ID}.metainfo.xml",
             "share/doc/tessaview/copyright", "share/icons/hicolor/scalable/apps/tessaview.svg",
             "share/tessaview/x/o.cjs", "share/tessaview/HAND-M.CUR", "share/tessaview/drag.ico"}
    for size in (48, 64, 128, 256):
        files.add(f"share/icons/hicolor/{size}x{size}/apps/tessaview.png")
    samples = sorted(p.name for p in (source / "resources/Samples").iterdir() if p.is_file())
    if not samples:
        raise Failure("resources/Samples holds no sample videos")
    files.update(f"share/tessaview/Samples/{name}" for name in samples)
    return files, samples


def desktop_entry(path):
    """The keys of the [Desktop Entry] group."""
    entry = {}
    group = None
    for line in path.read_text(encoding="utf-8").splitlines():
        if line.startswith("["):
            group = line.strip()
        elif group == "[Desktop Entry]" and "=" in line and not line.startswith("#"):
            key, value = line.split("=", 1)
            entry[key.strip()] = value.strip()
    return entry


def exec_command(entry):
    """The Exec line as an argument list, its field codes (%f, %U, ...) left out."""
    return [word for word in shlex.split(entry["Exec"]) if not re.fullmatch(r"%[a-zA-Z]", word)]


def run_test(s, args):
    source = Path(args.source)
    prefix = s.work / "usr"

    step(f"cmake --install into {prefix}")
    result = subprocess.run([args.cmake, "--install", args.build, "--prefix", str(prefix)],
                            capture_output=True, text=True, timeout=300)
    if result.returncode != 0:
        raise Failure(f"cmake --install failed:\n{result.stdout}{result.stderr}")
    installed = {str(p.relative_to(prefix)) for p in prefix.rglob("*") if not p.is_dir()}
    expected, samples = expected_files(source)
    if installed != expected:
        raise Failure(f"installed files differ: missing {sorted(expected - installed)}, "
                      f"unexpected {sorted(installed - expected)}")
    if not os.access(prefix / "bin/tessaview", os.X_OK):
        raise Failure("bin/tessaview is not executable")
    dynamic = s.run("readelf", "-d", str(prefix / "bin/tessaview"))
    if re.search(r"\((RPATH|RUNPATH)\)", dynamic):
        raise Failure(f"the installed program carries a library search path:\n{dynamic}")

    step("the desktop entry and the AppStream metadata")
    desktop = prefix / f"share/applications/{APP_ID}.desktop"
    metainfo = prefix / f"share/metainfo/{APP_ID}.metainfo.xml"
    for command in (["desktop-file-validate", str(desktop)], ["appstreamcli", "validate", "--no-net", str(metainfo)]):
        result = subprocess.run(command, capture_output=True, text=True, timeout=60)
        output = (result.stdout + result.stderr).strip()
        if result.returncode != 0 or re.search(r"^(E|W):|error|warning", output, re.MULTILINE | re.IGNORECASE):
            raise Failure(f"{' '.join(command)} found faults:\n{output}")
    entry = desktop_entry(desktop)
    icon = entry.get("Icon", "")
    if not (prefix / f"share/icons/hicolor/256x256/apps/{icon}.png").is_file():
        raise Failure(f"the desktop entry's icon {icon!r} is not installed in the hicolor theme")
    if f"<launchable type=\"desktop-id\">{APP_ID}.desktop</launchable>" not in metainfo.read_text(encoding="utf-8"):
        raise Failure("the AppStream metadata does not launch the installed desktop entry")

    step("start the installed program through the Exec line, with a fresh settings store")
    command = exec_command(entry)
    s.env["PATH"] = f"{prefix / 'bin'}{os.pathsep}{s.env.get('PATH', '')}"
    resolved = shutil.which(command[0], path=s.env["PATH"])
    if not resolved or Path(resolved) != prefix / "bin/tessaview":
        raise Failure(f"the Exec line {entry['Exec']!r} does not start {prefix / 'bin/tessaview'} (it finds {resolved})")
    s.start_display(window_manager=False)
    s.start("tessaview", command, cwd=s.env["HOME"])
    main = s.window("^Tessaview$", "the main window")
    recorded = wait_for("the sample list to be recorded", lambda: s.settings().get("Snapshot"), timeout=20)
    wanted = sorted(str(prefix / "share/tessaview/Samples" / name) for name in samples)
    if sorted(unscramble(recorded).split("|")) != wanted:
        raise Failure(f"the recorded samples are {unscramble(recorded).split('|')}, expected {wanted}")
    x, y, width, height = s.client_geometry(main)

    def skinned():
        return skin_button_area(s.grab(x, y, width, height), width)[1] > 5000
    wait_for("the skin's orange \"Start Playing\" button (the skin from share/tessaview/x/o.cjs)", skinned, timeout=10)
    s.screenshot("installed")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", required=True, help="the build folder")
    parser.add_argument("--source", required=True, help="the source folder")
    parser.add_argument("--cmake", default="cmake")
    parser.add_argument("--shots", required=True, help="where the install-*.png picture goes")
    parser.add_argument("--keep", action="store_true", help="keep the temporary folder")
    args = parser.parse_args()
    for tool in (*TOOLS, "readelf", "desktop-file-validate", "appstreamcli"):
        if not shutil.which(tool):
            print(f"FAIL: {tool} is not installed (scripts/install-deps installs it)")
            return 1
    session = Session(tempfile.mkdtemp(prefix="tessa-install-"), args.shots, "install")
    return run_checked(session, lambda s: run_test(s, args), ["tessaview"], args.keep)


if __name__ == "__main__":
    sys.exit(main())
