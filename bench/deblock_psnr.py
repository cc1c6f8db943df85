#!/usr/bin/env python3
"""How much skipping H.264's deblocking filter costs a picture shown in a small window.

Decodes a clip twice, fully and with the in-loop deblocking filter skipped (what the player
does for pictures drawn at half their size or less), scales both to the size the picture has
in a default player window, and prints the PSNR of the skipped decode against the full one:
the worst frame overall, the worst frame just before a key frame (the end of a group of
pictures, where the error has built up longest) and the mean.

    bench/deblock_psnr.py [CLIP] [--size WxH] [--scaler NAME]

Without CLIP, a noisy 1280x720 30 fps H.264 clip of 20 s at 3 Mbit/s is made in a temporary
folder. Figures are printed as "name value".
"""
import argparse
import os
import subprocess
import sys
import tempfile


def run(arguments):
    return subprocess.run(arguments, check=True, capture_output=True, text=True).stdout


def make_clip(folder):
    path = os.path.join(folder, "clip720.mp4")
    run(["ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i", "testsrc2=s=1280x720:r=30",
         "-vf", "noise=alls=20:allf=t+u", "-t", "20", "-c:v", "libx264", "-b:v", "3M", "-an", path])
    return path


def key_frames(clip):
    """Whether each decoded picture, in the order shown, is a key frame."""
    text = run(["ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries", "frame=key_frame",
                "-of", "csv=p=0", clip])
    return [line.strip().startswith("1") for line in text.splitlines() if line.strip()]


def psnr_per_frame(clip, size, scaler, folder):
    stats = os.path.join(folder, "psnr.txt")
    # The filter graph names the statistics file; escape it for the graph's own syntax.
    escaped = stats.replace("\\", "\\\\").replace(":", "\\:").replace("'", "\\'")
    width, height = size
    graph = (f"[0:v]scale={width}:{height}:flags={scaler}[full];"
             f"[1:v]scale={width}:{height}:flags={scaler}[skipped];"
             f"[skipped][full]psnr=stats_file='{escaped}'")
    run(["ffmpeg", "-hide_banner", "-loglevel", "error", "-threads", "1", "-i", clip,
         "-threads", "1", "-skip_loop_filter", "all", "-i", clip,
         "-filter_complex", graph, "-f", "null", "-"])
    values = []
    with open(stats) as lines:
        for line in lines:
            fields = dict(item.split(":", 1) for item in line.split() if ":" in item)
            value = fields.get("psnr_avg", "inf")
            values.append(float("inf") if value == "inf" else float(value))
    return values


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("clip", nargs="?")
    # A 16:9 picture fitted into the default window's picture area (447 wide).
    parser.add_argument("--size", default="447x251")
    parser.add_argument("--scaler", default="bicubic")
    options = parser.parse_args()
    size = tuple(int(part) for part in options.size.lower().split("x"))
    with tempfile.TemporaryDirectory() as folder:
        clip = options.clip or make_clip(folder)
        psnr = psnr_per_frame(clip, size, options.scaler, folder)
        keys = key_frames(clip)
    count = min(len(psnr), len(keys))
    if count == 0:
        print("deblock_psnr: no pictures compared", file=sys.stderr)
        return 1
    gop_ends = [psnr[i] for i in range(count - 1) if keys[i + 1]] + [psnr[count - 1]]
    finite = [v for v in psnr[:count] if v != float("inf")]
    print(f"frames {count}")
    print(f"gops {sum(keys[:count])}")
    print(f"psnr_min_db {min(psnr[:count]):.2f}")
    print(f"psnr_gop_end_min_db {min(gop_ends):.2f}")
    print(f"psnr_mean_db {sum(finite) / max(1, len(finite)):.2f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
