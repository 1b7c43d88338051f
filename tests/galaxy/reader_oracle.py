"""numpy's reading of the galaxy explorer's input: the archives of a folder
added in name order, counts truncated toward zero, each longitude with data
divided by its count, values below 1.0 raised to 1.0 (NaN kept). Compares
with the explorer's result archive; exit code 0 when every value is equal."""
import os
import sys

import numpy as np

folder, result_path = sys.argv[1], sys.argv[2]
names = sorted(os.listdir(folder), key=lambda n: n.encode())
total = counts = dec = None
for name in names:
    if not name.endswith("Gal.npz"):
        continue
    z = np.load(os.path.join(folder, name))
    v = z["velGLonP180"].astype(np.float64)
    c = np.trunc(z["velGLonP180Count"].astype(np.float64)).astype(np.int64)
    d = np.trunc(z["galDecP90GLonP180Count"].astype(np.float64)).astype(np.int64).reshape(-1)
    if total is None:
        total, counts, dec = v.copy(), c, d
    else:
        total += v
        counts = counts + c
        dec = dec + d
average = total.copy()
have = counts != 0
average[:, have] = total[:, have] / counts[have].astype(np.float64)
average = np.where(average < 1.0, 1.0, average)

got = np.load(result_path)
checks = [
    ("velGLonP180", np.array_equal(got["velGLonP180"], average, equal_nan=True)),
    ("velGLonP180Count", np.array_equal(got["velGLonP180Count"], counts)),
    ("galDecP90GLonP180Count", np.array_equal(got["galDecP90GLonP180Count"], dec)),
    ("sum", int(got["totals"][0]) == int(counts.sum())),
    ("nonzero", int(got["totals"][1]) == int(np.count_nonzero(counts))),
]
bad = [name for name, ok in checks if not ok]
if bad:
    print("differs from numpy:", bad)
    sys.exit(1)
