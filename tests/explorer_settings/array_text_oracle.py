"""Compares the aligned number rows with numpy's array printing.

Each line of the case file: the row's doubles as hex bits separated by blanks,
a "|" and our bracketed text. numpy prints the same values with "," as the
separator, its default precision and no line wrapping.

One difference is intended: in the exponent form a value that needs all eight
decimals keeps a last "0" of that text (numpy drops it and so prints every
value with one decimal less). Rows with such a value are counted, not compared.
"""
import struct
import sys

import numpy as np

def scientific(values):
    mags = [abs(v) for v in values if v == v and v != 0.0]
    return bool(mags) and (max(mags) >= 1e8 or min(mags) < 1e-4 or max(mags) / min(mags) > 1000)


def keeps_a_last_zero(v):
    if v != v or v == 0.0:
        return False
    if any(float('%.*e' % (p, v)) == v for p in range(8)):
        return False
    return ('%.8e' % v).split('e')[0].endswith('0')


bad = []
count = 0
skipped = 0
with open(sys.argv[1]) as f:
    for line in f:
        bits, ours = line.rstrip('\n').split('|', 1)
        values = [struct.unpack('<d', bytes.fromhex(b)[::-1])[0] for b in bits.split()]
        expected = np.array2string(np.array(values, dtype=np.float64), separator=',', max_line_width=10**9,
                                   threshold=10**9)
        if scientific(values) and any(keeps_a_last_zero(v) for v in values):
            skipped += 1
            continue
        count += 1
        if ours != expected:
            bad.append((values, ours, expected))
print(f"array text oracle: {count} rows compared, {skipped} passed over, {len(bad)} mismatches")
for b in bad[:20]:
    print(b)
sys.exit(1 if bad or count == 0 else 0)
