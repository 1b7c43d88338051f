"""Independent model of the condenser's first stages on a qvFarn observation.

Usage: study_oracle.py OBSDIR DATAFILENAME OUTFILE QVBFILE PLUCK...

Reads every .txt file of OBSDIR in name order: data lines are a UTC time and
one power per bin; a line ending in REF is a reference sample. With reference
mode 10 the Ant samples are the other lines, each referred to the last REF
sample before it (the first REF sample for those ahead of it). The Ant
samples numbered PLUCK (after the split) are removed. Writes to OUTFILE the
four frequency studies (Ant average and maximum by bin, Ref average and
maximum by bin) as the condenser forms them, separated by NUL bytes, and
checks that the .qvb file holds one row per remaining Ant sample with that
sample's time. Exits 1 with a message when the .qvb rows do not match.
"""

import datetime
import math
import os
import sys

import numpy as np


def pairwise(values):
    # Blocks of eight partial sums, halves above 128 values split at a
    # multiple of eight: the summation order the condenser documents.
    n = len(values)
    if n < 8:
        s = 0.0
        for v in values:
            s += v
        return s
    if n <= 128:
        r = list(values[:8])
        whole = n - n % 8
        for i in range(8, whole, 8):
            for j in range(8):
                r[j] += values[i + j]
        s = ((r[0] + r[1]) + (r[2] + r[3])) + ((r[4] + r[5]) + (r[6] + r[7]))
        for i in range(whole, n):
            s += values[i]
        return s
    half = n // 2
    half -= half % 8
    return pairwise(values[:half]) + pairwise(values[half:])


def text(x):
    x = float(x)
    if math.isnan(x):
        return "nan"
    if math.isinf(x):
        return "inf" if x > 0 else "-inf"
    return repr(x)


def study(data_file, values, title, signal, value_name, option):
    out = "\n  %s  %s\n" % (data_file, title)
    n = len(values)
    mn, mx = np.min(values), np.max(values)
    delta = (mx - mn) / 100.0
    p = delta if delta != 0.0 else 1e-30
    pct = (values - mn) / p
    order = np.argsort(np.where(np.isnan(values), np.inf, values), kind="stable")
    first = "                 Maybe try arguments like    %s %d"
    more = "                                             %s %d\n"
    out += "\n FreqBin indexes of 20 highest-values of %s:\n" % signal
    top = [int(order[n - 1 - i]) for i in range(min(n, 20))]
    for i, b in enumerate(top):
        out += " i = %d       FreqBin = %d       %s = %s       %s %%" % (i, b, value_name, text(values[b]), text(pct[b]))
        out += "  <=========== < 95%\n" if pct[b] < 95 else "\n"
    out += first % (option, top[0]) + "\n"
    for b in top[1:]:
        out += more % (option, b)
    out += "\n FreqBin indexes of 5 lowest-values of %s:\n" % signal
    for i in range(min(n, 5)):
        b = int(order[i])
        out += " i = %d       FreqBin = %d       %s = %s       %s %%\n" % (i, b, value_name, text(values[b]), text(pct[b]))
    out += first % (option, int(order[0])) + "\n"
    out += "\n FreqBin indexes of 5 largest change values of %s:\n" % signal
    steps = values[1:] - values[:-1]
    change_order = np.argsort(np.abs(steps), kind="stable")
    for i in range(min(n - 1, 5)):
        j = int(change_order[n - 2 - i])
        out += " i = %d       FreqBin = %d       %sDelta = %s       %s %%\n" % (
            i, j + 1, value_name, text(steps[j]), text(steps[j] / p))
    out += first % (option, int(change_order[n - 2]) + 1)
    return out


def by_freq_average(matrix):
    return np.array([pairwise(list(matrix[:, j])) / matrix.shape[0] for j in range(matrix.shape[1])])


def main():
    obs_dir, data_file, out_file, qvb_file = sys.argv[1:5]
    plucks = [int(v) for v in sys.argv[5:]]
    rows, is_ref, times = [], [], []
    for name in sorted(os.listdir(obs_dir)):
        if not name.endswith(".txt"):
            continue
        for line in open(os.path.join(obs_dir, name)):
            words = line.split()
            if not words or not words[0][:4].isdigit() or "T" not in words[0]:
                continue
            ref = words[-1] == "REF"
            rows.append([float(v) for v in (words[1:-1] if ref else words[1:])])
            is_ref.append(ref)
            when = datetime.datetime.strptime(words[0], "%Y-%m-%dT%H:%M:%S")
            times.append((when - datetime.datetime(1858, 11, 17)).total_seconds() / 86400.0)
    raw = np.array(rows)
    ant_index = [i for i, r in enumerate(is_ref) if not r]
    refs = [i for i, r in enumerate(is_ref) if r]
    ref_of = []
    for i in ant_index:
        before = [r for r in refs if r < i]
        ref_of.append(before[-1] if before else (refs[0] if refs else 0))
    keep = [k for k in range(len(ant_index)) if k not in plucks]
    ant = raw[[ant_index[k] for k in keep]]
    ref = raw[[ref_of[k] for k in keep]]
    studies = [
        study(data_file, by_freq_average(ant), "======================================== Frequency study of Ant",
              "Ant", "antByFreqBinSumAvg", "-qvMerkAntFreqBinHide"),
        study(data_file, np.max(ant, axis=0), "============================ Frequency study of AntByFreqBinMax",
              "AntByFreqBinMax", "antByFreqBinMax", "-qvMerkAntFreqBinHide"),
        study(data_file, by_freq_average(ref), "======================================== Frequency study of Ref",
              "Ref", "refByFreqBinSumAvg", "-qvMerkRefFreqBinHide"),
        study(data_file, np.max(ref, axis=0), "============================ Frequency study of RefByFreqBinMax",
              "RefByFreqBinMax", "refByFreqBinMax", "-qvMerkRefFreqBinHide"),
    ]
    with open(out_file, "w") as out:
        out.write("\0".join(studies))

    qvb_times = [float(line.split()[0]) for line in open(qvb_file) if line[:1].isdigit()]
    want = [times[ant_index[k]] for k in keep]
    if len(qvb_times) != len(want):
        print("qvb rows %d, Ant samples %d" % (len(qvb_times), len(want)))
        return 1
    for k, (got, expected) in enumerate(zip(qvb_times, want)):
        if abs(got - expected) > 1e-5:
            print("qvb row %d time %r, Ant sample time %r" % (k, got, expected))
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
