# Linear interpolation of scattered points onto the sky grid by an
# independent implementation, for comparison with the sky mapper's.
#   linear_interp_oracle.py POINTS OUT NX YOFFSET
# POINTS: float64 triples x, y, value; OUT receives NX x 361 float64 values,
# row-major, node (r, c) at x = c, y = r + YOFFSET, NaN outside the hull.
import sys

import numpy as np
from scipy.interpolate import LinearNDInterpolator

points_path, out_path, nx, y_offset = sys.argv[1], sys.argv[2], int(sys.argv[3]), float(sys.argv[4])
p = np.fromfile(points_path, dtype="<f8").reshape(-1, 3)
rows = 361
gx, gy = np.meshgrid(np.arange(nx, dtype=float), np.arange(rows, dtype=float) + y_offset)
f = LinearNDInterpolator(p[:, :2], p[:, 2])
f(gx, gy).astype("<f8").tofile(out_path)
