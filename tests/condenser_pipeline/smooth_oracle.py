"""Independent model of the AntXTVT smoothing: scipy's one-dimensional
convolution with mirrored edges (the edge value not repeated), along the bins
and then along the samples, once per pass.

Usage: smooth_oracle.py IN OUT BINS ROWS FILTER
IN holds ROWS x BINS values, one per line, row by row; OUT gets the result.
"""

import sys

import numpy as np
from scipy.ndimage import convolve1d

KERNELS = {
    1: ([0.2] * 5, 1),
    2: ([1 / 16, 4 / 16, 6 / 16, 4 / 16, 1 / 16], 1),
    11: ([0.2] * 5, 2),
    22: ([1 / 16, 4 / 16, 6 / 16, 4 / 16, 1 / 16], 2),
    111: ([0.2] * 5, 3),
    222: ([1 / 16, 4 / 16, 6 / 16, 4 / 16, 1 / 16], 3),
}


def main():
    path_in, path_out, bins, rows, number = sys.argv[1:6]
    image = np.loadtxt(path_in).reshape(int(rows), int(bins))
    kernel, passes = KERNELS[int(number)]
    for _ in range(passes):
        image = convolve1d(image, kernel, axis=1, mode="mirror")
        image = convolve1d(image, kernel, axis=0, mode="mirror")
    np.savetxt(path_out, image.reshape(-1), fmt="%.17g")


if __name__ == "__main__":
    main()
