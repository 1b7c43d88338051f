"""Checks the condenser's study file against the .qvb file of the same run.

Usage: time_study_oracle.py STUDYFILE QVBFILE DATAFILENAME SIGNAL

The study file holds the reading notes, five groups of two time studies
(columns 10 to 19 of the per-sample table), the closing rule, the frequency
studies and the closing report. The .qvb file holds the same columns rounded
to six digits (the time to 1e-5 day), so each time study is read back and
checked against it: the statistics, the 20 highest, 20 lowest and 20
largest-change samples (which samples, in which order, their clock times and
values), and the percentages, marks and suggestions, which are recomputed
exactly from the study's own numbers. Each study is then written again from
what was read, in the layout of the condenser, and must equal the file's text
byte for byte. SIGNAL is the capitalised name of the chosen signal (AntRB).
Exits 1 with a message on the first difference.
"""

import math
import os
import re
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from study_oracle import text  # noqa: E402

RULE = "=" * 76
GROUPS = [("ant", 10, "AntAvg", 11, "AntMax"), ("ref", 12, "RefAvg", 13, "RefMax"),
          ("antB", 14, "AntBAvg", 15, "AntBMax"), ("antRB", 16, "AntRBAvg", 17, "AntRBMax"),
          ("antXTVT", 18, None, 19, None)]


def fail(message):
    print("time_study_oracle: " + message)
    sys.exit(1)


def qvb_rows(path):
    rows = []
    with open(path) as f:
        for line in f:
            words = line.split()
            if len(words) == 20 and (line[0].isdigit() or line[0] == "-"):
                rows.append([float(w) for w in words])
    return np.array(rows)


def clock(t):
    if not math.isfinite(t):
        return "??:??"
    day = math.floor(t)
    ms = math.floor((t - day) * 86400.0 * 1000.0 + 0.5)
    if ms >= 86400000:
        ms -= 86400000
    return "%02d:%02d" % (ms // 3600000, (ms // 60000) % 60)


def block(i):
    return "\n" if i in (4, 9, 14) else ""


def close(a, b, tolerance):
    return abs(a - b) <= tolerance


def check(condition, message):
    if not condition:
        fail(message)


def clock_matches(shown, t):
    # The .qvb time is rounded to 1e-5 day (0.864 s).
    return shown in (clock(t), clock(t - 0.5e-5), clock(t + 0.5e-5))


ROW = re.compile(r" i = (\d+)      sample (\d+)   (.{5})   (\S+) = (\S+)   (\S+) %")


def read_rows(lines, at, name, count, value_word):
    rows = []
    for i in range(count):
        m = ROW.match(lines[at])
        check(m is not None and m.group(4) == value_word, "row %d of %s: %r" % (i, name, lines[at]))
        check(int(m.group(1)) == i, "row number %r" % lines[at])
        rows.append((int(m.group(2)), m.group(3), float(m.group(5))))
        at += 1 + (1 if i in (4, 9, 14) and i + 1 < count else 0)
    return rows, at


def rebuild(data_file, column, name, stats, highest, lowest, changes, option):
    mx, avg, mn = stats
    digit = "%d" % (column - 10)
    out = "\n  %s  ================================== %s Time study of %s\n" % (data_file, digit * 5, name)
    out += " " * 25 + name + "Max = " + text(mx) + "\n"
    out += " " * 25 + name + "Avg = " + text(avg) + "\n"
    out += " " * 25 + name + "Min = " + text(mn) + "\n"
    scale = (mx - mn) / 100.0
    if scale == 0.0:
        scale = 1e-30

    def row(i, s, shown):
        return " i = %d      sample %d   %s   " % (i, s, shown)

    out += "\n Sample numbers of 20 highest-values of " + name + ":\n"
    for i, (s, shown, v) in enumerate(highest):
        p = (v - mn) / scale
        out += row(i, s, shown) + name + " = " + text(v) + "   " + text(p) + " %"
        out += ("  <=========== < 95%\n" if p < 95 else "\n") + block(i)
    out += "                 Maybe try arguments like    -%s %d\n" % (option, highest[0][0])
    for s, _, _ in highest[1:]:
        out += "                                             -%s %d\n" % (option, s)
    out += "\n Sample numbers of 20 lowest-values of " + name + ":\n"
    for i, (s, shown, v) in enumerate(lowest):
        p = (v - mn) / scale
        out += row(i, s, shown) + name + " = " + text(v) + "   " + text(p) + " %"
        out += ("  <=========== > 5%\n" if p > 5 else "\n") + block(i)
    out += "                 Maybe try arguments like    -%s %d\n" % (option, lowest[0][0])
    out += "\n Sample numbers of 20 largest change values of " + name + ":\n"
    for i, (s, shown, d) in enumerate(changes):
        out += row(i, s, shown) + name + "Delta = " + text(d) + "   " + text(d / scale) + " %\n" + block(i)
    if changes:
        out += "                 Maybe try arguments like    -%s %d\n" % (option, changes[0][0] + 0)
    return out


def check_study(block_text, data_file, table, column, name):
    """Checks one time study; returns it rebuilt from what it says."""
    q = table[:, column]
    n = len(q)
    k = min(n, 20)
    tol = 6e-6 * max(1.0, float(np.max(np.abs(q))))
    lines = block_text.split("\n")
    stats = []
    for j, label in enumerate(["Max = ", "Avg = ", "Min = "]):
        line = lines[2 + j]
        check(line.startswith(" " * 25 + name + label), "statistics line %r" % line)
        stats.append(float(line[25 + len(name) + len(label):]))
    mx, avg, mn = stats
    check(close(mx, float(np.max(q)), tol) and close(mn, float(np.min(q)), tol), name + ": Max or Min")
    check(close(avg, float(np.mean(q)), tol), name + ": Avg %r against %r" % (avg, float(np.mean(q))))
    at = 7
    highest, at = read_rows(lines, at, name, k, name)
    at += k + 2  # the suggestions, the empty line and the next heading
    lowest, at = read_rows(lines, at, name, k, name)
    at += 3
    changes, at = read_rows(lines, at, name, min(n - 1, 20), name + "Delta")
    times = table[:, 0]
    for rows, sign in [(highest, -1.0), (lowest, 1.0)]:
        check(len({s for s, _, _ in rows}) == len(rows), name + ": a sample listed twice")
        for (s, shown, v) in rows:
            check(close(v, q[s], tol), name + ": sample %d value %r, .qvb %r" % (s, v, q[s]))
            check(clock_matches(shown, times[s]), name + ": sample %d at %s" % (s, shown))
        for (s0, _, v0), (s1, _, v1) in zip(rows, rows[1:]):
            check(sign * (v1 - v0) > 0 or (v1 == v0 and sign * (s1 - s0) > 0), name + ": list order")
        listed = {s for s, _, _ in rows}
        edge = rows[-1][2]
        for s in range(n):
            if s not in listed:
                check(sign * (q[s] - edge) >= -tol, name + ": sample %d belongs in a list" % s)
    check(highest[0][2] == mx and lowest[0][2] == mn, name + ": Max and Min head the lists")
    jumps = np.abs(np.diff(q))
    last = None
    for (s, shown, d) in changes:
        check(close(d, q[s] - q[s - 1], 2 * tol), name + ": change at sample %d" % s)
        check(clock_matches(shown, times[s]), name + ": sample %d at %s" % (s, shown))
        check(last is None or abs(d) <= last, name + ": change order")
        last = abs(d)
    if changes:
        listed = {s - 1 for s, _, _ in changes}
        for j in range(n - 1):
            if j not in listed:
                check(jumps[j] <= last + 2 * tol, name + ": change at sample %d belongs in the list" % (j + 1))
    option = "qvMerkAntXTVTPluck" if column in (18, 19) else "qvMerkAntPluck"
    return rebuild(data_file, column, name, stats, highest, lowest, changes, option)


def main(study_path, qvb_path, data_file, signal):
    with open(study_path, encoding="utf-8") as f:
        study = f.read()
    table = qvb_rows(qvb_path)
    check(len(table) >= 2 and not np.isnan(table[:, 10:20]).any(), "the .qvb table has too few rows or NaN")
    first = study.find("\n\n\n" + RULE + " ant\n\n\n")
    check(first > 0, "no time-study groups after the reading notes")
    studies = []
    for word, c1, n1, c2, n2 in GROUPS:
        studies.append(("\n\n\n" + RULE + " " + word + "\n\n\n", None, None))
        studies.append(("", c1, n1 or signal + "TVTAvg"))
        studies.append(("", c2, n2 or signal + "TVTMax"))
    at = first
    for fixed, column, name in studies:
        if column is None:
            check(study.startswith(fixed, at), "group rule %r at byte %d" % (fixed, at))
            at += len(fixed)
            continue
        nxt = study.find("\n\n\n" + RULE, at + 1)
        nxt2 = study.find("\n  " + data_file + "  ====", at + 1)
        end = min(x for x in (nxt, nxt2) if x > 0)
        block_text = study[at:end]
        rebuilt = check_study(block_text, data_file, table, column, name)
        check(rebuilt == block_text, "study of %s is not in the condenser's layout:\n%r\n%r" %
              (name, block_text[:400], rebuilt[:400]))
        at = end
    check(study.startswith("\n\n\n" + RULE + "\n", at), "closing rule")
    rest = study[at:]
    check("Frequency study of Ant" in rest, "no frequency studies after the time studies")
    tail = rest.rfind("\n\n\n\n\n rawLen = ")
    check(tail > 0 and "\n That qvMerk command,\n   " in rest[tail:] and " took " in rest[tail:],
          "no closing report after the frequency studies")
    check(rest.endswith("\n programRevision = qvMerk (qvTK suite data condenser, revision 1.0)\n"),
          "the study file does not end with the revision line")


if __name__ == "__main__":
    if len(sys.argv) != 5:
        fail("bad arguments")
    main(*sys.argv[1:])
    sys.exit(0)
