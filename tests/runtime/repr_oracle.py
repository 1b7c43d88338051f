"""Compares the suite's float texts with Python's repr.

Each line: the double's bits in hex, then our text. Our text must equal repr,
except where the shortest-precision loop keeps one more digit; then it must
still read back to the same double and have exactly one more digit.
"""
import struct
import sys


def digits_of(text):
    mantissa = text.lstrip('-').split('e')[0].replace('.', '').lstrip('0')
    return len(mantissa.rstrip('0')) or 1


longer = 0
bad = []
with open(sys.argv[1]) as f:
    for line in f:
        bits, ours = line.split()
        x = struct.unpack('<d', bytes.fromhex(bits)[::-1])[0]
        expected = repr(x)
        if ours == expected:
            continue
        if x == x and float(ours) == x and digits_of(ours) == digits_of(expected) + 1:
            longer += 1
            continue
        bad.append((bits, ours, expected))
print(f"repr oracle: {len(bad)} mismatches, {longer} one-digit-longer cases")
for b in bad[:20]:
    print("  bits=%s ours=%s repr=%s" % b)
sys.exit(1 if bad else 0)
