"""Checks of qvSampleObs, run by CTest with Debian's Python.

usage: check_sampleobs.py CHECK TOOL WORKDIR   (CHECK: determinism, format, physics, args)

The files are read by the rules of the condenser's qvFarn reader, written out
again here; sky coordinates and the LSR velocity correction come from erfa, an
independent implementation of the astronomy.
"""
import math
import os
import re
import shutil
import subprocess
import sys

import erfa
import numpy as np

LIGHT_KMS = 299792.458
HI_REST_MHZ = 1420.405751768
SITE = (40.0, -100.0, 300.0)        # lat deg, lon deg, height m (the tool's fixed site)
POINTING = (180.0, 60.0)            # az, el deg
APEX = ((18 + 3 / 60 + 50.29 / 3600) * 15, 30 + 16.8 / 3600)  # solar apex, J2000 deg
STAMP = re.compile(r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(\.\d{3})?$")


def run_tool(tool, *args):
    return subprocess.run([tool, *args], capture_output=True, text=True)


def fresh(workdir, name):
    path = os.path.join(workdir, name)
    shutil.rmtree(path, ignore_errors=True)
    return path


def generate(tool, workdir, name, *args):
    out = fresh(workdir, name)
    result = run_tool(tool, out, *args)
    assert result.returncode == 0, result.stderr
    return out


def data_files(directory):
    # The condenser lists a directory and reads its .txt names in byte order.
    names = sorted(n for n in os.listdir(directory) if n.lower().endswith(".txt"))
    return [os.path.join(directory, n) for n in names]


def significant_lines(path):
    """Lines that the reader does not skip, split into words."""
    with open(path, "rb") as f:
        for raw in f.read().split(b"\n"):
            words = raw.decode("ascii").split()
            if words and not words[0].startswith("#"):
                yield raw.decode("ascii"), words


def parse_stamp(stamp):
    """UTC seconds since 1970 of a data-line time stamp."""
    days = (np.datetime64(stamp[:10]) - np.datetime64("1970-01-01")).astype(int)
    return days * 86400 + int(stamp[11:13]) * 3600 + int(stamp[14:16]) * 60 + float(stamp[17:])


def read_observation(directory):
    """Header values of each file and every sample, reader rules applied."""
    headers, samples = [], []
    for path in data_files(directory):
        lines = list(significant_lines(path))
        assert lines[0][0].startswith("from qvFarn"), path
        location, frequency = lines[1][1], lines[2][1]
        assert len(location) >= 8 and len(frequency) >= 6, path
        bins = int(float(frequency[5]))
        pointing = lines[3][1]
        assert pointing[0].lower() == "azdeg" and len(pointing) == 4, path
        headers.append({
            "site": (float(location[1]), float(location[3]), float(location[5])),
            "name": " ".join(location[7:]),
            "band": (float(frequency[1]), float(frequency[3]), bins),
            "pointing": (float(pointing[1]), float(pointing[3])),
        })
        for _, words in lines[4:]:
            assert words[0].lower() not in ("azdeg", "az", "rah", "glatdeg"), path
            samples.append({
                "stamp": words[0],
                "values": words[1:],
                "ref": "r" in words[-1].lower(),
                "file": path,
            })
    return headers, samples


def sky_oracle(stamp):
    """RA h, Dec deg, gLon deg, gLat deg and the LSR correction (km/s) by erfa."""
    lat, lon, height = SITE
    az, el = POINTING
    y, mo, d = int(stamp[0:4]), int(stamp[5:7]), int(stamp[8:10])
    utc1, utc2 = erfa.dtf2d("UTC", y, mo, d, int(stamp[11:13]), int(stamp[14:16]), float(stamp[17:]))
    ra, dec = erfa.atoc13("A", math.radians(az), math.radians(90 - el), utc1, utc2, 0.0,
                          math.radians(lon), math.radians(lat), height, 0, 0, 0, 0, 0, 0)
    glon, glat = erfa.icrs2g(ra, dec)
    tt1, tt2 = erfa.taitt(*erfa.utctai(utc1, utc2))
    _, barycentric = erfa.epv00(tt1, tt2)
    earth = barycentric["v"] * 149597870.7 / 86400.0
    site = erfa.pvtob(math.radians(lon), math.radians(lat), height, 0, 0, 0, erfa.era00(utc1, utc2))
    rotation = erfa.c2i06a(tt1, tt2).T @ site["v"] / 1000.0
    direction = erfa.s2c(ra, dec)
    apex = erfa.s2c(math.radians(APEX[0]), math.radians(APEX[1]))
    correction = -20.0 * np.dot(apex, direction) - np.dot(earth + rotation, direction)
    return math.degrees(ra) / 15, math.degrees(dec), math.degrees(glon), math.degrees(glat), correction


def check_determinism(tool, workdir):
    first = generate(tool, workdir, "seed7a", "--seed", "7")
    again = generate(tool, workdir, "seed7b", "--seed", "7")
    other = generate(tool, workdir, "seed8", "--seed", "8")
    single = generate(tool, workdir, "seed7one", "--seed", "7", "--files", "1")
    names = [os.path.basename(p) for p in data_files(first)]
    assert names == [os.path.basename(p) for p in data_files(again)] == [os.path.basename(p) for p in data_files(other)]
    for name in names:
        with open(os.path.join(first, name), "rb") as a, open(os.path.join(again, name), "rb") as b:
            assert a.read() == b.read(), "same seed, different bytes in " + name
    _, samples7 = read_observation(first)
    _, samples8 = read_observation(other)
    _, samples7one = read_observation(single)
    assert [s["stamp"] for s in samples7] == [s["stamp"] for s in samples8]
    differing = sum(s7["values"] != s8["values"] for s7, s8 in zip(samples7, samples8))
    assert differing == len(samples7), "another seed must change the noise of every sample"
    # The noise follows the samples, not the files: one file holds the same data.
    assert [(s["stamp"], s["values"], s["ref"]) for s in samples7] == \
           [(s["stamp"], s["values"], s["ref"]) for s in samples7one]


def check_one_format(directory, files, samples, bins, step_s, start):
    headers, rows = read_observation(directory)
    assert len(headers) == files and len(rows) == samples, (len(headers), len(rows))
    for header in headers:
        assert header["site"] == SITE and header["pointing"] == POINTING
        assert header["band"] == (1419.2, 1421.6, bins) and header["name"]
    times = [parse_stamp(r["stamp"]) for r in rows]
    assert parse_stamp(start) == times[0]
    assert np.allclose(np.diff(times), step_s, rtol=0, atol=1e-6), "times must rise by one interval"
    for i, row in enumerate(rows):
        assert STAMP.match(row["stamp"]), row["stamp"]
        values = row["values"]
        # Exactly the bins, and the REF mark as the one extra word.
        assert len(values) == bins + (1 if row["ref"] else 0), (row["file"], i)
        if row["ref"]:
            assert values[-1] == "REF"
        powers = np.array(values[:bins], dtype=float)
        assert np.all(np.isfinite(powers)) and np.all(powers > 0)
        assert row["ref"] == (i % 10 == 0), "REF every 10th sample from the first"
    # File names sort in time order and carry the time of their first sample.
    firsts = [next(r for r in rows if r["file"] == p)["stamp"] for p in data_files(directory)]
    assert firsts == sorted(firsts)
    for path, stamp in zip(data_files(directory), firsts):
        compact = stamp[:10] + "_" + stamp[11:19].replace(":", "") + ("_" + stamp[20:] if len(stamp) > 19 else "")
        assert os.path.basename(path) == "sampleObs_" + compact + ".txt", path


def check_format(tool, workdir):
    default = generate(tool, workdir, "default")
    check_one_format(default, files=6, samples=360, bins=256, step_s=60.0, start="2024-03-01T12:00:00")
    # Sub-second interval (millisecond stamps and names) across a year boundary.
    short = generate(tool, workdir, "short", "--samples", "25", "--bins", "64", "--interval-s", "0.25",
                     "--files", "4", "--start", "2023-12-31T23:59:59")
    check_one_format(short, files=4, samples=25, bins=64, step_s=0.25, start="2023-12-31T23:59:59.000")


def referenced_spectra(directory):
    """Antenna spectra divided by the last REF spectrum before them, minus 1."""
    headers, rows = read_observation(directory)
    freq_min, freq_max, bins = headers[0]["band"]
    freq = freq_min + np.arange(bins) * (freq_max - freq_min) / (bins - 1)
    observed_kms = LIGHT_KMS * (HI_REST_MHZ - freq) / HI_REST_MHZ
    reference, result = None, []
    for row in rows:
        powers = np.array(row["values"][:bins], dtype=float)
        if row["ref"]:
            reference = powers
        else:
            result.append((row["stamp"], powers / reference - 1.0))
    return observed_kms, result


def check_physics(tool, workdir):
    directory = generate(tool, workdir, "physics")
    # The tool's own sky coordinates and LSR correction, printed per file.
    pattern = re.compile(r"# first sample (\S+): RA (\S+) h, Dec (\S+) deg, gLon (\S+) deg, "
                         r"gLat (\S+) deg, VLSR (\S+) km/s")
    checked = 0
    for path in data_files(directory):
        with open(path) as f:
            for match in filter(None, map(pattern.match, f)):
                tool_values = [float(match.group(i)) for i in range(2, 7)]
                oracle = sky_oracle(match.group(1))
                assert abs(tool_values[0] - oracle[0]) * 15 < 0.02 and abs(tool_values[1] - oracle[1]) < 0.02
                assert abs(tool_values[2] - oracle[2]) < 0.02 and abs(tool_values[3] - oracle[3]) < 0.02
                assert abs(tool_values[4] - oracle[4]) < 0.05, (match.group(1), tool_values[4], oracle[4])
                checked += 1
    assert checked == 6

    observed_kms, spectra = referenced_spectra(directory)
    inner = slice(len(observed_kms) // 10, len(observed_kms) * 9 // 10)  # away from the band edges
    strongest, high_latitude = None, 0
    for stamp, spectrum in spectra:
        _, _, glon, glat, correction = sky_oracle(stamp)
        lsr_kms = observed_kms - correction
        line = spectrum[inner] - np.median(np.r_[spectrum[inner][:20], spectrum[inner][-20:]])
        area = line.sum()
        if strongest is None or area > strongest[0]:
            strongest = (area, glon, glat, lsr_kms[inner], line)
        if abs(glat) > 25:
            # Far from the plane only nearby gas is seen: the line peaks near
            # LSR velocity 0 once the observer's motion is taken out. A wrong
            # sign of the correction would put it some 80 km/s off.
            k = int(np.argmax(line))
            assert abs(lsr_kms[inner][k]) < 5.0, (stamp, glat, lsr_kms[inner][k])
            high_latitude += 1
    assert high_latitude > 50

    # The strongest emission comes where the beam crosses the galactic plane,
    # and reaches the terminal velocity of a flat rotation curve there.
    _, glon, glat, lsr_kms, line = strongest
    assert abs(glat) < 1.0, glat
    terminal = 220.0 * (1.0 - math.sin(math.radians(glon)))
    above_half = np.nonzero(line > 0.5 * line.max())[0]
    edge = lsr_kms[above_half].max()
    assert abs(edge - terminal) < 10.0, (edge, terminal)


def check_args(tool, workdir):
    out = fresh(workdir, "args")
    cases = [
        ([], "OUTDIR is missing"),
        ([out, "--speed", "1"], "unknown option '--speed'"),
        ([out, "--seed"], "--seed needs a value"),
        ([out, "--seed", "-1"], "bad value '-1' for --seed"),
        ([out, "--samples", "1"], "bad value '1' for --samples"),
        ([out, "--samples", "12x"], "bad value '12x' for --samples"),
        ([out, "--bins", "1048577"], "bad value '1048577' for --bins"),
        ([out, "--interval-s", "0"], "bad value '0' for --interval-s"),
        ([out, "--interval-s", "0.0005"], "bad value '0.0005' for --interval-s"),
        ([out, "--interval-s", "nan"], "bad value 'nan' for --interval-s"),
        ([out, "--start", "2024-02-30 00:00:00"], "bad value '2024-02-30 00:00:00' for --start"),
        ([out, "--start", "2024-03-01"], "bad value '2024-03-01' for --start"),
        ([out, "--start", "1949-12-31 23:59:59"], "years 1950 to 2050"),
        ([out, "--start", "2050-12-31 23:00:00"], "years 1950 to 2050"),
        ([out, "--files", "0"], "bad value '0' for --files"),
        ([out, "--el-deg", "0.5"], "bad value '0.5' for --el-deg"),
        ([out, "--el-deg", "nan"], "bad value 'nan' for --el-deg"),
        ([out, "--samples", "20", "--files", "21"], "--files must not exceed --samples"),
        ([out, "--samples", "1000000", "--bins", "1000"], "must not exceed 100000000"),
        ([out, out + "2"], "only one OUTDIR"),
    ]
    for args, message in cases:
        result = run_tool(tool, *args)
        assert result.returncode == 1, (args, result.returncode)
        assert message in result.stderr and "usage: qvSampleObs" in result.stderr, (args, result.stderr)
        assert not os.path.exists(out), "nothing is created for bad arguments"
    # OUTDIR that is a file cannot be created.
    os.makedirs(workdir, exist_ok=True)
    blocker = os.path.join(workdir, "blocker")
    with open(blocker, "w") as f:
        f.write("x")
    result = run_tool(tool, blocker)
    assert result.returncode == 1 and "can not create directory" in result.stderr, result.stderr
    # A missing nested OUTDIR is created.
    result = run_tool(tool, os.path.join(out, "a", "b"), "--samples", "3")
    assert result.returncode == 0 and len(data_files(os.path.join(out, "a", "b"))) == 1, result.stderr
    # --el-deg moves the due-south pointing, and the header says so.
    result = run_tool(tool, os.path.join(out, "el"), "--samples", "3", "--el-deg", "40")
    assert result.returncode == 0, result.stderr
    with open(data_files(os.path.join(out, "el"))[0]) as f:
        assert "azDeg 180.000000 elDeg 40.000000\n" in f.read()


CHECKS = {"determinism": check_determinism, "format": check_format,
          "physics": check_physics, "args": check_args}

if __name__ == "__main__":
    CHECKS[sys.argv[1]](sys.argv[2], sys.argv[3])
    print(sys.argv[1] + ": ok")
