#!/usr/bin/python3
"""Writes the seven-sample fixture seven.qvb and the study file that qvVesk
must write for it (run with -qvVeskPlotRangeL 900 999), computed here
independently of the program. The closing text's program path and its two
time lines are masked as the test masks them.

Run from this directory:  /usr/bin/python3 study_oracle.py
"""
import math

NAN = float("nan")

# Columns 10..19 of the seven samples: ties, a NaN, a constant column, tiny
# and large magnitudes, negative values.
SIGNALS = [
    [2.5, 1.0, 2.5, 3.75, 1.0, 0.5, 2.5],                        # AntAvg: ties
    [4.0, 5.5, 3.25, NAN, 6.0, 4.5, 5.0],                        # AntMax: one NaN
    [1.0] * 7,                                                   # RefAvg: constant
    [1e-05, 2e-05, 1.5e-05, 3e-05, 2.5e-05, 1e-05, 3e-05],       # RefMax: tiny, tied ends
    [0.125, -0.25, 0.375, 0.0, -0.5, 0.625, 0.25],               # AntBAvg: negatives
    [50.0, 5.0, 95.0, 0.0, 100.0, 95.0, 5.0],                   # AntBMax: exactly at the 5 % and 95 % marks
    [1.5e+17, 2.5e+17, 1.25e+17, 3.0e+17, 2.0e+17, 1.0e+17, 2.75e+17],  # AntRBAvg: large
    [7.0, 7.0, 7.0, 8.0, 7.0, 7.0, 7.0],                         # AntRBMax: one step
    [0.031, 0.029, 0.033, 0.030, 0.028, 0.034, 0.032],           # AntXTVTAvg
    [0.061, 0.059, 0.065, 0.060, 0.058, 0.066, 0.062],           # AntXTVTMax
]
N = 7
PROGRAM_REVISION = "qvVesk (qvTK suite data analysis plotter, revision 1.0)"
FILE = "seven.qvb"


def e5(x):
    return "nan" if math.isnan(x) else "%0.5e" % x


def qvb_text():
    lines = ["", "# from qvMerk (test fixture)", "# qvMerk  seven.txt", "",
             "lat 39.5 long -98.25 amsl 563.0 name Test Hill",
             "freqMin 1419.0 freqMax 1421.0 freqBinQty 256",
             "qvbMenu: TimeUtcMjd  RaH  DecDeg  GLatDeg  GLonDeg  VLSR  Count  AzimuthDeg  ElevationDeg  "
             "AntXTVTCmDop    AntAvg  AntMax    RefAvg  RefMax    AntBAvg  AntBMax    AntRBAvg  AntRBMax    "
             "AntRBTVTAvg  AntRBTVTMax",
             "#        0           1    2       3        4        5     6      7           8             9"]
    for s in range(N):
        row = "%0.5f %0.3f %0.3f %0.3f %0.3f %0.3e %d %0.1f %0.1f %0.5e" % (
            60511.0 + s / 24.0, 12.0 + s, 40.0, 5.0, 80.0 + s, -1.5, 1, 180.0, 45.0, 0.5)
        row += " " + " ".join(e5(SIGNALS[c][s]) for c in range(10))
        lines.append(row)
    return "\n".join(lines) + "\n\n"


def read_back(x):
    # The values as the program reads them from the %0.5e text.
    return float(e5(x))


def rep(x):
    return repr(float(x))


def argsort(v):
    return sorted(range(len(v)), key=lambda i: (math.inf if math.isnan(v[i]) else v[i], i))


def time_study(v, column, name):
    n = len(v)
    d = str(column - 10)
    t = "\n  " + FILE + "  ================================== " + d * 5 + " Time study of " + name + "\n"
    if any(math.isnan(x) for x in v):
        vmax = vmin = NAN
    else:
        vmax, vmin = max(v), min(v)
    avg = 0.0
    for x in v:          # fewer than eight values: summed in order
        avg += x
    avg /= n
    ind = " " * 25
    t += ind + name + "Max = " + rep(vmax) + "\n"
    t += ind + name + "Avg = " + rep(avg) + "\n"
    t += ind + name + "Min = " + rep(vmin) + "\n"
    step = (vmax - vmin) / 100
    if step == 0:
        step = 1e-14
    pct = lambda x: (x - vmin) / step
    order = argsort(v)
    m = min(n, 20)

    def line(i, s, mark, marked):
        return (" i = %d      sample %d      " % (i, s) + name + " = " + rep(v[s]) + "       " +
                rep(pct(v[s])) + " %" + (mark if marked else "\n"))

    t += "\n Sample numbers of 20 highest-values of " + name + ":\n"
    for i in range(m):
        s = order[n - 1 - i]
        t += line(i, s, "  <=========== < 95%\n", pct(v[s]) < 95)
        if i in (4, 9, 14):
            t += "\n"
    t += "                 Maybe try arguments like    -qvMerkAntSampleSnip %d\n" % order[n - 1]
    t += "\n Sample numbers of 20 lowest-values of " + name + ":\n"
    for i in range(m):
        s = order[i]
        t += line(i, s, "  <=========== > 5%\n", pct(v[s]) > 5)
        if i in (4, 9, 14):
            t += "\n"
    t += "                 Maybe try arguments like    -qvMerkAntSampleSnip %d\n" % order[0]
    t += "\n Sample numbers of 20 largest change values of " + name + ":\n"
    p = n - 1
    dv = [abs(v[k + 1] - v[k]) for k in range(p)]
    dorder = argsort(dv)
    for i in range(min(p, 20)):
        k = dorder[p - 1 - i]
        delta = v[k + 1] - v[k]
        t += (" i = %d      sample %d      " % (i, k + 1) + name + "Delta = " + rep(delta) + "       " +
              rep(delta / step) + " %\n")
        if i in (4, 9, 14):
            t += "\n"
    t += "                 Maybe try arguments like    -qvMerkAntSampleSnip %d\n\n\n\n" % (dorder[p - 1] + 1)
    return t


def study_text():
    t = "\n file = 0 = ./" + FILE + " ,  Total samples = 7\n"
    t += "\n Total number of valid .qvb files = 1\n"
    groups = [("ant", "AntAvg", "AntMax"), ("ref", "RefAvg", "RefMax"), ("antB", "AntBAvg", "AntBMax"),
              ("antRB", "AntRBAvg", "AntRBMax"), ("antXTVT", "AntXTVTAvg", "AntXTVTMax")]
    for k, (word, first, second) in enumerate(groups):
        t += "\n" + "=" * 76 + " " + word + "\n\n\n\n\n"
        for j, name in enumerate((first, second)):
            column = 10 + 2 * k + j
            v = [read_back(x) for x in SIGNALS[column - 10]]
            t += time_study(v, column, name)
    t += "\n" + "=" * 76 + "\n\n\n\n\n"
    t += "\n antLen = 7"
    t += "\n\n This run's command line:\n  PROGRAM  seven.qvb  -qvVeskPlotRangeL  900  999\n"
    t += " took TIME\n Now = TIME\n"
    t += "\n programRevision = " + PROGRAM_REVISION + "\n\n"
    return t


with open("data/seven.qvb", "w", newline="\n") as f:
    f.write(qvb_text())
with open("data/seven_study_expected.txt", "w", newline="\n") as f:
    f.write(study_text())
