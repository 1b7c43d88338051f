"""Checks the lenient UTF-8 decoder on well-formed text against bytes.decode.

Each line of the input file is: the text's bytes in hex, a tab, and the code
points our decoder gave, in hex, separated by blanks.
"""
import sys

bad = []
count = 0
with open(sys.argv[1]) as f:
    for line in f:
        text_hex, _, points_hex = line.rstrip("\n").partition("\t")
        count += 1
        expected = [ord(c) for c in bytes.fromhex(text_hex).decode("utf-8", errors="strict")]
        ours = [int(p, 16) for p in points_hex.split()]
        if ours != expected:
            bad.append((text_hex, points_hex))
print(f"utf-8 oracle: {count} texts, {len(bad)} mismatches {bad[:5]}")
sys.exit(1 if bad or count == 0 else 0)
