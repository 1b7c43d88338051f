"""Reads the condenser's galactic-crossing archives with numpy and zipfile.

Usage:
  gal_archive_oracle.py layouts DIR
      DIR holds xn05.2Gal.npz and xp072.4GLon.npz as archive_test.cpp writes
      them; every member is checked against the values the test set.
  gal_archive_oracle.py run DIR STEM CSV FREQMIN FREQMAX EXPECTED...
      DIR holds the archives of one qvMerk run, STEM.qvb its per-sample
      table, CSV the final spectra of the plot-087 export in its simple
      layout (one line of values per sample, three significant digits).
      FREQMIN and FREQMAX are the frequencies of the first and last bin.
      EXPECTED are the archive names the run must have written. Every
      archive's counts are rebuilt exactly from the table, and its grids,
      within the rounding of the export, from the table and the spectra.

Exits 1 with a message on the first difference.
"""

import glob
import math
import os
import sys
import zipfile

import numpy as np

GAL_MEMBERS = ["fileObsName", "fileFreqMin", "fileFreqMax", "fileFreqBinQty", "velGLonP180",
               "velGLonP180Count", "galDecP90GLonP180Count", "antXTVTName",
               "qvMerkGalCrossingGLatCenter", "qvMerkGalCrossingGLatNear"]
GLON_MEMBERS = ["fileObsName", "fileFreqMin", "fileFreqMax", "fileFreqBinQty", "velGLatP90",
                "velGLatP90Count", "antXTVTName", "qvMerkGalCrossingGLonCenter",
                "qvMerkGalCrossingGLonNear"]


def fail(message):
    print("gal_archive_oracle: " + message)
    sys.exit(1)


def check(condition, message):
    if not condition:
        fail(message)


def load(path, glon):
    with zipfile.ZipFile(path) as z:
        check(z.testzip() is None, path + ": bad CRC")
        names = [i.filename for i in z.infolist()]
        for info in z.infolist():
            check(info.compress_type == zipfile.ZIP_DEFLATED, path + ": member not deflated")
    wanted = GLON_MEMBERS if glon else GAL_MEMBERS
    check(names == [m + ".npy" for m in wanted], path + ": members " + repr(names))
    archive = np.load(path)
    values = {name: archive[name] for name in archive.files}
    for name in ["fileFreqMin", "fileFreqMax", wanted[-2], wanted[-1]]:
        check(values[name].dtype == np.float64 and values[name].shape == (), path + ": " + name)
    check(values["fileFreqBinQty"].dtype == np.int64 and values["fileFreqBinQty"].shape == (), path + ": bins")
    for name in ["fileObsName", "antXTVTName"]:
        check(values[name].dtype.kind == "U" and values[name].shape == (), path + ": " + name)
    return values


def layouts(folder):
    gal = load(os.path.join(folder, "xn05.2Gal.npz"), False)
    check(str(gal["fileObsName"]) == "Stati\u00f6n 1", "observatory " + repr(gal["fileObsName"]))
    check(gal["fileObsName"].dtype == np.dtype("<U9"), "observatory dtype")
    check(float(gal["fileFreqMin"]) == 1419.25 and float(gal["fileFreqMax"]) == 1421.5, "frequencies")
    check(int(gal["fileFreqBinQty"]) == 3, "bin count")
    grid = gal["velGLonP180"]
    check(grid.dtype == np.float64 and grid.shape == (3, 361), "Gal grid shape " + repr(grid.shape))
    expected = np.array([[i + k / 4.0 for i in range(361)] for k in range(3)])
    check(np.array_equal(grid, expected), "Gal grid values")
    check(math.copysign(1.0, grid[0, 0]) < 0, "the -0.0 keeps its sign")
    counts = gal["velGLonP180Count"]
    check(counts.dtype == np.int64 and counts.shape == (361,), "Gal counts")
    check(np.array_equal(counts, np.arange(361) % 3), "Gal count values")
    dec = gal["galDecP90GLonP180Count"]
    check(dec.dtype == np.int64 and dec.shape == (181, 361), "declination counts shape")
    check(np.array_equal(dec, (np.arange(181 * 361) % 5).reshape(181, 361)), "declination counts")
    check(str(gal["antXTVTName"]) == "AntRBTVT" and gal["antXTVTName"].dtype == np.dtype("<U8"), "signal")
    check(float(gal["qvMerkGalCrossingGLatCenter"]) == -5.2, "latitude centre")
    check(float(gal["qvMerkGalCrossingGLatNear"]) == 5.0, "latitude half-width")

    glon = load(os.path.join(folder, "xp072.4GLon.npz"), True)
    check(str(glon["fileObsName"]) == "" and glon["fileObsName"].dtype == np.dtype("<U1"), "empty observatory")
    grid = glon["velGLatP90"]
    check(grid.dtype == np.float64 and grid.shape == (3, 181), "GLon grid shape")
    check(np.array_equal(grid, np.array([[i + k / 4.0 for i in range(181)] for k in range(3)])), "GLon grid")
    check(np.array_equal(glon["velGLatP90Count"], np.arange(181) % 3), "GLon counts")
    check(float(glon["qvMerkGalCrossingGLonCenter"]) == 72.4, "longitude centre")
    check(float(glon["qvMerkGalCrossingGLonNear"]) == 0.5, "longitude half-width")


def qvb_rows(path):
    rows = []
    with open(path) as f:
        for line in f:
            words = line.split()
            if len(words) == 20 and (line[0].isdigit() or line[0] == "-"):
                rows.append([float(w) for w in words])
    return np.array(rows)


def spectra_of(path):
    with open(path) as f:
        lines = [line for line in f.read().split("\n") if line.strip()]
    return np.array([[float(v) for v in line.split(",") if v] for line in lines])


def trunc(x):
    return int(math.trunc(x)) if math.isfinite(x) else None


def run(folder, stem, csv, freq_min, freq_max, expected):
    table = qvb_rows(os.path.join(folder, stem + ".qvb"))
    spectra = spectra_of(csv)
    check(len(table) == len(spectra) and len(table) > 0, "%d rows, %d spectra" % (len(table), len(spectra)))
    bins = spectra.shape[1]
    written = sorted(os.path.basename(p) for p in glob.glob(os.path.join(folder, "*.npz")))
    check(written == sorted(expected), "archives " + repr(written))
    for name in written:
        glon = name.endswith("GLon.npz")
        values = load(os.path.join(folder, name), glon)
        check(str(values["fileObsName"]) == "qvSampleObs drift scan", name + ": observatory")
        check(int(values["fileFreqBinQty"]) == bins, name + ": bins")
        check(abs(float(values["fileFreqMin"]) - float(freq_min)) < 1e-9, name + ": fileFreqMin")
        check(abs(float(values["fileFreqMax"]) - float(freq_max)) < 1e-9, name + ": fileFreqMax")
        check(str(values["antXTVTName"]) == "AntRBTVT", name + ": signal")
        columns = 181 if glon else 361
        grid = np.zeros((bins, columns))
        magnitude = np.zeros((bins, columns))  # sum of |values|, for the rounding bound
        counts = np.zeros(columns, dtype=np.int64)
        dec_rows = set()  # (declination row, column) pairs a sample may count in
        if name.endswith("RGal.npz"):
            ra, d0, ran, dn = [float(x) for x in name[len(stem) + 1:-len("RGal.npz")].split("_")]
            check(float(values["qvMerkGalCrossingGLatCenter"]) == 999.0, name + ": box centre")
            for row, spectrum in zip(table, spectra):
                if ra - ran <= row[1] <= ra + ran and d0 - dn <= row[2] <= d0 + dn:
                    grid[:, 0] += spectrum[::-1]
                    magnitude[:, 0] += np.abs(spectrum[::-1])
                    counts[0] += 1
        elif glon:
            centre = float(values["qvMerkGalCrossingGLonCenter"])
            near = float(values["qvMerkGalCrossingGLonNear"])
            for row, spectrum in zip(table, spectra):
                b = trunc(row[3])
                if abs(row[4] - centre) <= near and b is not None and -90 <= b <= 90:
                    grid[:, b + 90] += spectrum[::-1]
                    magnitude[:, b + 90] += np.abs(spectrum[::-1])
                    counts[b + 90] += 1
        else:
            centre = float(values["qvMerkGalCrossingGLatCenter"])
            near = float(values["qvMerkGalCrossingGLatNear"])
            for row, spectrum in zip(table, spectra):
                g = trunc(row[4])
                if abs(row[3] - centre) <= near and g is not None and -180 <= g <= 180:
                    grid[:, g + 180] += spectrum[::-1]
                    magnitude[:, g + 180] += np.abs(spectrum[::-1])
                    counts[g + 180] += 1
                    # The .qvb declination has three decimals: near a whole
                    # degree either neighbouring row may be the true one.
                    for d in {trunc(row[2] + 90.0 - 0.0005), trunc(row[2] + 90.0 + 0.0005)}:
                        if d is not None and 0 <= d <= 180:
                            dec_rows.add((d, g + 180))
        member = "velGLatP90" if glon else "velGLonP180"
        check(np.array_equal(values[member + "Count"], counts), name + ": counts")
        check(counts.sum() > 0, name + ": written without samples")
        # The export keeps three significant digits: at most half a unit of
        # the third digit, 0.5 % of a value, is lost.
        check(values[member].shape == (bins, columns), name + ": grid shape")
        check((np.abs(values[member] - grid) <= 5e-3 * magnitude).all(), name + ": grid")
        if not glon:
            dec = values["galDecP90GLonP180Count"]
            check(dec.shape == (181, 361), name + ": declination counts shape")
            if name.endswith("RGal.npz"):
                check(not dec.any(), name + ": declination counts of a box")
            else:
                check(np.array_equal(dec.sum(axis=0), counts), name + ": declination counts by column")
                for d, column in zip(*np.nonzero(dec)):
                    check((d, column) in dec_rows, name + ": declination row %d of column %d" % (d, column))


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "layouts":
        layouts(sys.argv[2])
    elif len(sys.argv) >= 7 and sys.argv[1] == "run":
        run(sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5], sys.argv[6], sys.argv[7:])
    else:
        fail("bad arguments")
    sys.exit(0)
