#!/usr/bin/env python3
"""Checks a built Debian package on this machine, then leaves the machine as it was:

  1. installs it with apt-get (which pulls in what it depends on) and checks what it put where,
     and that its Depends bring every library that the program and its Qt plugins load;
  2. starts the installed program through its desktop entry's Exec line, under an X server and
     window manager of its own and with a fresh settings store, and checks that it found its
     program folder in /usr/share/tessaview (the skin applied, the samples recorded);
  3. presses "Load Sample/Example Videos" (answering No to the question), then "Start Playing"
     with the first start's options (all videos at once, at random), and checks that a window
     opens per sample, each playing one of the samples; takes a picture of that;
  4. stops, closes the program, and removes the package and whatever its installation added.

Run by `scripts/package --verify`; needs root or sudo. Refuses to run when tessaview is already
installed, so that it never removes a package it did not install.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

from install_tree import APP_ID, desktop_entry, exec_command
from xsession import (TOOLS, Failure, Session, run_checked, skin_button_area, step, unscramble, wait_for,
                      wait_for_moving_picture)

PROGRAM_FOLDER = Path("/usr/share/tessaview")
# "Load Sample/Example Videos" keeps the classic form's fixed place: 4080, 2055 twips, 3840 x 405.
LOAD_SAMPLES_CENTRE = ((4080 + 3840 // 2) // 15, (2055 + 405 // 2) // 15)


def as_root(command):
    return command if os.geteuid() == 0 else ["sudo", *command]


def installed_packages():
    result = subprocess.run(["dpkg-query", "-W", "-f", "${Package}:${Architecture} ${db:Status-Status}\\n"],
                            capture_output=True, text=True, check=True)
    return {line.split()[0] for line in result.stdout.splitlines() if line.endswith(" installed")}


def apt(*arguments):
    env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
    result = subprocess.run(as_root(["apt-get", "-y", "-q", *arguments]), capture_output=True, text=True, env=env,
                            timeout=1800)
    if result.returncode != 0:
        raise Failure(f"apt-get {' '.join(arguments)} failed:\n{result.stdout}{result.stderr}")
    return result.stdout


def check_dependencies(s, deb):
    """Every library that the program and the Qt plugins it loads (the X11 platform, the .ico
    reader for the pointers) need comes from a package that the package's Depends pull in, so
    that installing it on a fresh system brings everything."""
    depends = s.run("dpkg-deb", "--field", str(deb), "Depends")
    direct = [alternative.split()[0] for alternative in re.split(r"[,|]", depends) if alternative.strip()]
    closure = set(s.run("apt-cache", "depends", "--recurse", "--no-recommends", "--no-suggests", "--no-conflicts",
                        "--no-breaks", "--no-replaces", "--no-enhances", *direct).split())
    plugins = Path("/usr/lib") / s.run("dpkg-architecture", "-qDEB_HOST_MULTIARCH").strip() / "qt6/plugins"
    users = ["/usr/bin/tessaview", str(plugins / "platforms/libqxcb.so"), str(plugins / "imageformats/libqico.so")]
    libraries = set()
    for user in users:
        output = s.run("ldd", user)
        if "not found" in output:
            raise Failure(f"{user} misses libraries:\n{output}")
        libraries |= set(re.findall(r"=> (/\S+)", output))
    # With /lib merged into /usr/lib, ldd and dpkg may name one file by either path.
    def spellings(path):
        for name in {path, os.path.realpath(path)}:
            yield name
            yield name[4:] if name.startswith("/usr/lib/") else "/usr" + name
    candidates = {library: set(spellings(library)) for library in libraries}
    found = subprocess.run(["dpkg", "-S", *sorted(set().union(*candidates.values()))],
                           capture_output=True, text=True).stdout
    owner_of = {}
    for line in found.splitlines():
        packages, path = line.split(": ", 1)
        for package in packages.split(", "):
            owner_of[path] = package.split(":")[0]
    owners = set()
    for library, names in candidates.items():
        known = [owner_of[name] for name in names if name in owner_of]
        if not known:
            raise Failure(f"no installed package holds {library}")
        owners.add(known[0])
    missing = sorted(owner for owner in owners if owner not in closure)
    if missing:
        raise Failure(f"the package's Depends ({depends.strip()}) do not bring {missing}")
    print(f"  depends: {depends.strip()}")


def check_installed_files(s):
    listed = set(s.run("dpkg", "-L", "tessaview").split())
    wanted = {"/usr/bin/tessaview", f"/usr/share/applications/{APP_ID}.desktop",
              f"/usr/share/metainfo/{APP_ID}.metainfo.xml", "/usr/share/doc/tessaview/copyright",
              "/usr/share/icons/hicolor/scalable/apps/tessaview.svg", str(PROGRAM_FOLDER / "x/o.cjs"),
              str(PROGRAM_FOLDER / "HAND-M.CUR"), str(PROGRAM_FOLDER / "drag.ico")}
    wanted |= {f"/usr/share/icons/hicolor/{n}x{n}/apps/tessaview.png" for n in (48, 64, 128, 256)}
    missing = sorted(wanted - listed)
    if missing:
        raise Failure(f"the package did not install {missing}")
    for command in (["desktop-file-validate", f"/usr/share/applications/{APP_ID}.desktop"],
                    ["appstreamcli", "validate", "--no-net", f"/usr/share/metainfo/{APP_ID}.metainfo.xml"]):
        result = subprocess.run(command, capture_output=True, text=True, timeout=60)
        output = (result.stdout + result.stderr).strip()
        if result.returncode != 0 or re.search(r"^(E|W):|error|warning", output, re.MULTILINE | re.IGNORECASE):
            raise Failure(f"{' '.join(command)} found faults:\n{output}")


def run_installed_program(s):
    step("start the installed program through its desktop entry's Exec line")
    entry = desktop_entry(Path(f"/usr/share/applications/{APP_ID}.desktop"))
    command = exec_command(entry)
    if shutil.which(command[0], path=s.env["PATH"]) != "/usr/bin/tessaview":
        raise Failure(f"the Exec line {entry['Exec']!r} does not start /usr/bin/tessaview")
    s.start_display()
    program = s.start("tessaview", command, cwd=s.env["HOME"])
    main = s.window("^Tessaview$", "the main window")
    recorded = wait_for("the sample list to be recorded", lambda: s.settings().get("Snapshot"), timeout=20)
    samples = unscramble(recorded).split("|")
    shipped = sorted(str(p) for p in (PROGRAM_FOLDER / "Samples").iterdir())
    if sorted(samples) != shipped or not shipped:
        raise Failure(f"the recorded samples are {samples}, the package ships {shipped}")
    x, y, width, height = s.client_geometry(main)
    s.main_origin = (x, y)

    def skinned():
        box, count = skin_button_area(s.grab(x, y, width, height), width)
        return box if count > 5000 else None
    box = wait_for("the skin (the orange \"Start Playing\" button)", skinned, timeout=10)
    start_button = (x + (box[0] + box[2]) // 2, y + (box[1] + box[3]) // 2)
    s.screenshot("started")

    step('"Load Sample/Example Videos", then No to opening the samples\' folder')
    s.click(x + LOAD_SAMPLES_CENTRE[0], y + LOAD_SAMPLES_CENTRE[1])
    # The question is titled like the main window.
    wait_for("the question about the samples' folder", lambda: len(s.windows("^Tessaview$")) == 2, timeout=20)
    s.keys("Escape")
    wait_for("the question to close", lambda: len(s.windows("^Tessaview$")) == 1, timeout=10)

    step('"Start Playing": one window per sample, each playing a sample (chosen at random)')
    s.click(*start_button)
    names = [Path(p).name for p in shipped]
    any_sample = "^(" + "|".join(re.escape(name) for name in names) + ")$"
    wait_for(f"{len(names)} player windows", lambda: len(s.windows(any_sample)) == len(names), timeout=30)
    for window in s.windows(any_sample):
        wait_for_moving_picture(s, s.run("xdotool", "getwindowname", str(window)).strip(), window)
    s.screenshot("playing")

    step('"Stop", then close the main window')
    s.click(*start_button)
    wait_for("the player windows to close", lambda: not s.windows(any_sample), timeout=20)
    s.activate(main)
    s.keys("alt+F4")
    try:
        program.wait(timeout=20)
    except subprocess.TimeoutExpired:
        raise Failure("the program did not end after its main window was closed")
    if program.returncode != 0:
        raise Failure(f"the program ended with status {program.returncode}")


def run_check(s, deb):
    step(f"apt-get install {deb}")
    before = installed_packages()
    apt("install", str(deb))
    added = sorted(installed_packages() - before)
    print(f"  installed: {' '.join(added)}")
    try:
        check_installed_files(s)
        check_dependencies(s, deb)
        run_installed_program(s)
    finally:
        step("remove the package and what came with it")
        apt("purge", *[name.split(":")[0] for name in added])
        left = installed_packages() - before
        if left or PROGRAM_FOLDER.exists():
            raise Failure(f"the machine is not as before: still installed {sorted(left)}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--deb", required=True, help="the package, tessaview_<version>_<arch>.deb")
    parser.add_argument("--shots", required=True, help="where the installed-*.png pictures go")
    parser.add_argument("--keep", action="store_true", help="keep the temporary folder")
    args = parser.parse_args()
    for tool in (*TOOLS, "apt-get", "dpkg-query", "desktop-file-validate", "appstreamcli"):
        if not shutil.which(tool):
            print(f"FAIL: {tool} is not installed (scripts/install-deps installs it)")
            return 1
    if os.geteuid() != 0 and not shutil.which("sudo"):
        print("FAIL: installing a package needs root or sudo")
        return 1
    if any(name.startswith("tessaview:") for name in installed_packages()):
        print("FAIL: tessaview is installed already; remove it first (this check removes what it installs)")
        return 1
    deb = Path(args.deb).resolve()
    session = Session(tempfile.mkdtemp(prefix="tessa-package-"), args.shots, "installed")
    return run_checked(session, lambda s: run_check(s, deb), ["tessaview", "openbox"], args.keep)


if __name__ == "__main__":
    sys.exit(main())
