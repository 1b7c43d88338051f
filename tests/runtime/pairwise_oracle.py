"""Checks pairwiseSum against numpy.sum, bit for bit, for every prefix length."""
import sys

import numpy as np

data = np.fromfile(sys.argv[1], dtype='<f8')
ours = np.fromfile(sys.argv[2], dtype='<f8')
bad = [n for n in range(len(ours)) if np.sum(data[:n]).tobytes() != ours[n].tobytes()]
print(f"pairwise oracle: {len(ours)} lengths, {len(bad)} mismatches {bad[:10]}")
sys.exit(1 if bad else 0)
