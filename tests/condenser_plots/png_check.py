"""Independent checks of the PNG plots qvMerk wrote.

Usage: png_check.py MANIFEST

Each line of MANIFEST names one file and what it must be, fields separated by
blanks:
  FILE MINW MAXW MINH MAXH [colour=RRGGBB ...] [distinct=N]
pngcheck must pass; PIL must decode 8-bit RGB pixels of a width and height
within the ranges, at 300 dpi; every colour= must occur in at least 20 pixels
(lines drawn in that colour); distinct=N asks for at least N different colours
(a heat map). The border of 30 pixels round the drawn content must be white.
Prints one line per failed check and exits 1 when any failed.
"""

import subprocess
import sys

from PIL import Image

BORDER = 30
MIN_COLOUR_PIXELS = 20


def check(fields):
    problems = []
    name = fields[0]
    min_w, max_w, min_h, max_h = (int(v) for v in fields[1:5])
    result = subprocess.run(["pngcheck", "-q", name], capture_output=True, text=True)
    if result.returncode != 0:
        problems.append("pngcheck: " + (result.stdout + result.stderr).strip())
    image = Image.open(name)
    image.load()
    if image.mode != "RGB":
        problems.append("mode %s, not RGB" % image.mode)
        return problems
    w, h = image.size
    if not (min_w <= w <= max_w and min_h <= h <= max_h):
        problems.append("size %dx%d outside %d..%d x %d..%d" % (w, h, min_w, max_w, min_h, max_h))
    dpi = image.info.get("dpi")
    if dpi is None or abs(dpi[0] - 300) > 0.5 or abs(dpi[1] - 300) > 0.5:
        problems.append("dpi %r, not 300" % (dpi,))
    pixels = image.load()
    for x in range(w):
        for y in list(range(BORDER)) + list(range(h - BORDER, h)):
            if pixels[x, y] != (255, 255, 255):
                problems.append("border pixel (%d, %d) is not white" % (x, y))
                return problems
    for y in range(h):
        for x in list(range(BORDER)) + list(range(w - BORDER, w)):
            if pixels[x, y] != (255, 255, 255):
                problems.append("border pixel (%d, %d) is not white" % (x, y))
                return problems
    counts = {colour: n for n, colour in image.getcolors(maxcolors=w * h)}
    for extra in fields[5:]:
        key, value = extra.split("=")
        if key == "colour":
            rgb = tuple(int(value[i:i + 2], 16) for i in (0, 2, 4))
            if counts.get(rgb, 0) < MIN_COLOUR_PIXELS:
                problems.append("colour %s in %d pixels" % (value, counts.get(rgb, 0)))
        elif key == "distinct":
            if len(counts) < int(value):
                problems.append("%d distinct colours, fewer than %s" % (len(counts), value))
        else:
            problems.append("unknown check " + extra)
    return problems


def main():
    failed = False
    for line in open(sys.argv[1]):
        fields = line.split()
        if not fields:
            continue
        for problem in check(fields):
            print("%s: %s" % (fields[0], problem))
            failed = True
    sys.exit(1 if failed else 0)


main()
