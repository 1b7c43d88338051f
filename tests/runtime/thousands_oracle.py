"""Checks formatThousands against Python's format(n, ',')."""
import sys

bad = []
with open(sys.argv[1]) as f:
    for line in f:
        value, ours = line.split()
        if format(int(value), ',') != ours:
            bad.append((value, ours))
print(f"thousands oracle: {len(bad)} mismatches {bad[:10]}")
sys.exit(1 if bad else 0)
