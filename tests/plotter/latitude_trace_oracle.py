"""Checks that plot 191 draws its galactic-latitude trace.

Usage: latitude_trace_oracle.py PNG MIN_FRACTION

The latitude trace is red (ff0000) and lies below every trace of the signal
columns, the lowest of which (Ant) is blue (0000ff); the other red traces lie
higher up. Counts the pixel columns that hold a red pixel below the lowest
blue pixel and exits 1 when they are fewer than MIN_FRACTION of the columns
holding blue pixels.
"""

import sys

from PIL import Image

RED = (255, 0, 0)
BLUE = (0, 0, 255)

image = Image.open(sys.argv[1]).convert("RGB")
w, h = image.size
pixels = image.load()
blue_columns = set()
lowest_blue = -1
for y in range(h):
    for x in range(w):
        if pixels[x, y] == BLUE:
            blue_columns.add(x)
            lowest_blue = max(lowest_blue, y)
red_columns = set()
for y in range(lowest_blue + 1, h):
    for x in range(w):
        if pixels[x, y] == RED:
            red_columns.add(x)
fraction = len(red_columns) / max(len(blue_columns), 1)
if not blue_columns or fraction < float(sys.argv[2]):
    print("latitude trace in %d of %d columns" % (len(red_columns), len(blue_columns)))
    sys.exit(1)
print("ok")
