"""Writes the small seed corpora of the explorer fuzz targets and the option
word dictionaries of the settings targets (run once; the files are kept in
the repository). Usage: make_explorer_seeds.py FOLDER (tests/fuzz/corpus);
the dictionaries go to its sibling folder dict/. Each settings seed is a command line, a zero byte and a
defaults file's text; each .qvb seed a file's text."""

import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def option_words(source, prefix):
    """The option words a help table names, in its order."""
    with open(os.path.join(ROOT, source), encoding="utf-8", errors="replace") as f:
        text = f.read()
    seen = []
    for word in re.findall(r"-(" + prefix + r"[A-Za-z0-9]+)", text):
        if word not in seen:
            seen.append(word)
    return seen


def settings_dict(path, words):
    """A libFuzzer dictionary: every option word with its dash, the shared
    words, and the value shapes that reach the number readers' edges."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    shared = ["-qvDefaultsFile", "-help", "--help", "-h", "qvTKObsName", "-qvTKObsName",
              "nan", "inf", "-inf", "1e308", "-1e308", "9223372036854775807", "-9223372036854775808",
              "0x1p-1074", "1e-320", "#"]
    with open(path, "w", encoding="ascii") as f:
        for word in ["-" + w for w in words] + shared:
            f.write('"%s"\n' % word)


def settings_seeds(folder, words):
    os.makedirs(folder, exist_ok=True)
    settings_dict(os.path.join(os.path.dirname(os.path.dirname(folder)), "dict",
                               os.path.basename(folder) + ".dict"), words)
    seeds = [b"-help\0", b"data.qvb\0", b"\0-qvTKObsName Hill\n"]
    for i in range(0, len(words), 4):
        chunk = words[i:i + 4]
        line = " ".join("-%s %d 2.5 3 4" % (w, i) for w in chunk)
        defaults = "".join("-%s %d 1.5 2\n" % (w, i + 1) for w in chunk)
        seeds.append(("in.qvb " + line).encode() + b"\0" + ("# comment\n" + defaults).encode())
    for n, seed in enumerate(seeds):
        with open(os.path.join(folder, "seed%03d" % n), "wb") as f:
            f.write(seed)


def qvb_seeds(folder):
    os.makedirs(folder, exist_ok=True)
    header = (b"lat 39.5 long -98.25 amsl 563.0 name Test Hill\n"
              b"freqMin 1419.0 freqMax 1421.0 freqBinQty 256\n"
              b"qvbMenu: TimeUtcMjd  RaH  DecDeg  GLatDeg  GLonDeg  VLSR  Count  AzimuthDeg  ElevationDeg"
              b"  AntXTVTCmDop    AntAvg  AntMax    RefAvg  RefMax    AntBAvg  AntBMax    AntRBAvg  AntRBMax"
              b"    AntRBTVTAvg  AntRBTVTMax\n")
    row = (b"60511.00000 12.000 40.000 5.000 80.000 -1.500e+00 1 180.0 45.0 5.0e-01 2.5 4.0 1.0 1.0e-05"
           b" 1.25e-01 1.2e+01 1.5 2.0 3.0 4.0\n")
    seeds = [
        b"# from qvMerk\n\n" + header + b"#  0 1 2\n" + row + row.replace(b"12.000", b"13.500"),
        header + row[:40] + b"\n",
        header.replace(b"\n", b"\r\n") + row,
        header,
    ]
    for n, seed in enumerate(seeds):
        with open(os.path.join(folder, "seed%03d" % n), "wb") as f:
            f.write(seed)


def qvb_dict(path):
    """The header words of a .qvb file and number shapes at the readers' edges."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    words = ["lat", "long", "amsl", "name", "freqMin", "freqMax", "freqBinQty", "qvbMenu:", "# from qvMerk",
             "nan", "inf", "-inf", "1e308", "1e-320", "0x1p3", "\\x0d\\x0a", "\\x09"]
    with open(path, "w", encoding="ascii") as f:
        for word in words:
            f.write('"%s"\n' % word)


def main():
    out = sys.argv[1]
    qvb_dict(os.path.join(os.path.dirname(out.rstrip("/")), "dict", "qvb.dict"))
    qvb_seeds(os.path.join(out, "talv_qvb"))
    qvb_seeds(os.path.join(out, "vesk_qvb"))
    settings_seeds(os.path.join(out, "talv_options"), option_words("sky/help.cpp", "qvTalv") + ["qvTKObsName"])
    settings_seeds(os.path.join(out, "vesk_options"), option_words("plotter/help.cpp", "qvVesk"))
    settings_seeds(os.path.join(out, "brin_options"), option_words("galaxy/settings.cpp", "qvBrin"))
    settings_seeds(os.path.join(out, "lumi_options"), option_words("glon/settings.cpp", "qvLumi"))


if __name__ == "__main__":
    main()
