#!/usr/bin/env bash
# qvVesk on a month: generates 30 days of observations (259,200 spectra, one
# file a day), condenses them into one .qvb of 233,280 rows, and runs qvVesk
# with every default plot (94 pictures) beside the Python peer making the same
# pictures (SHARED_DIR/bench/explorers/peer_plots.py with its qvVesk job file, 14
# workers, run with /usr/bin/python3), interleaved, 3 rounds. With a second
# build folder (say one of an older commit) its qvVesk runs in each round
# too, and every output file of the two builds is compared byte for byte (the
# clock lines and the program path in the console and study texts aside).
# Prints wall, user and system time of each run, the load average before it,
# and the medians with the ratios peer / qvVesk.
#
#   bench/vesk_peer_bench.sh BUILD_DIR OUT_DIR [SHARED_DIR] [OTHER_BUILD_DIR]
#
# BUILD_DIR: a Release build. OUT_DIR is made anew (about 1.6 GB of
# observations, removed after the condensing). SHARED_DIR holds
# bench/explorers (default: ../shared beside the repository).
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
usage="usage: bench/vesk_peer_bench.sh BUILD_DIR OUT_DIR [SHARED_DIR] [OTHER_BUILD_DIR]"
build=$(cd "${1:?$usage}" && pwd)
out=${2:?$usage}
shared=$(cd "${3:-$repo/../shared}" && pwd)
other=${4:-}
[ -n "$other" ] && other=$(cd "$other" && pwd)
peer=$shared/bench/explorers/peer_plots.py
# The peer's job file for qvVesk: the vesk.* file beside the peer script.
vesk_job=$(ls "$shared"/bench/explorers/vesk.* 2>/dev/null | head -n 1)
[ -n "$vesk_job" ] || { echo "no qvVesk job file beside $peer" >&2; exit 1; }
[ -f "$peer" ] || { echo "peer not found: $peer"; exit 1; }
rm -rf "$out"
mkdir -p "$out"
out=$(cd "$out" && pwd)

echo "== generating and condensing 30 days"
"$build/tools/sampleobs/qvSampleObs" "$out/month" --samples 259200 --interval-s 10 --files 30 > /dev/null
mkdir -p "$out/merk"
(cd "$out/merk" && "$build/condenser/qvMerk" ../month -qvMerkPlotRangeL 0 0 > console.txt)
rm -rf "$out/month"
rm -f "$out/merk"/*.png "$out/merk/console.txt"
echo "qvb: $(ls "$out/merk"/*.qvb | xargs -n1 basename), $(du -h "$out/merk"/*.qvb | cut -f1)"

# Runs one command in a fresh folder under /usr/bin/time; appends
# "label wall user sys load" to the results.
timed() {
    local label=$1 folder=$2
    shift 2
    rm -rf "$folder"
    mkdir -p "$folder"
    local load
    load=$(cut -d' ' -f1 /proc/loadavg)
    (cd "$folder" && /usr/bin/time -f "%e %U %S" -o "$out/time.txt" "$@" > console.txt 2>&1) ||
        { tail -n 5 "$folder/console.txt"; exit 1; }
    read -r wall user sys < "$out/time.txt"
    printf "%-12s wall %7.2f s   user %7.2f s   sys %6.2f s   (load before: %s)\n" "$label" "$wall" "$user" "$sys" "$load"
    echo "$label $wall $user $sys $load" >> "$out/results.txt"
}

echo "== 3 rounds, interleaved"
for round in 1 2 3; do
    timed qvVesk "$out/vesk" "$build/plotter/qvVesk" ../merk
    [ -n "$other" ] && timed other "$out/other" "$other/plotter/qvVesk" ../merk
    timed peer "$out/peer" /usr/bin/python3 "$peer" "$vesk_job" . 14
done

/usr/bin/python3 - "$out/results.txt" <<'PY'
import statistics, sys
rows = [l.split() for l in open(sys.argv[1])]
med = {}
for label in ("qvVesk", "other", "peer"):
    walls = [float(r[1]) for r in rows if r[0] == label]
    if walls:
        med[label] = statistics.median(walls)
        print("median wall %-7s %7.2f s" % (label, med[label]))
print("peer / qvVesk = %.2fx" % (med["peer"] / med["qvVesk"]))
if "other" in med:
    print("peer / other  = %.2fx; other / qvVesk = %.2fx" % (med["peer"] / med["other"], med["other"] / med["qvVesk"]))
PY

if [ -n "$other" ]; then
    /usr/bin/python3 - "$out/vesk" "$out/other" <<'PY'
import os, re, sys
a, b = sys.argv[1], sys.argv[2]
skip = re.compile(rb"^.*(now = |local time|took [0-9]+ seconds|qvVesk  |ArgumentsFile\(|This C\+\+ command).*$", re.I | re.M)
names = sorted(os.listdir(a))
differ = 0
for name in names:
    x = open(os.path.join(a, name), "rb").read()
    p = os.path.join(b, name)
    y = open(p, "rb").read() if os.path.exists(p) else None
    if name.endswith(".txt") and y is not None:
        x, y = skip.sub(b"", x), skip.sub(b"", y)
    if x != y:
        print("  DIFFERS:", name)
        differ += 1
if sorted(os.listdir(b)) != names:
    print("  file lists differ")
    differ += 1
print("compared %d files of the two builds: %d differ" % (len(names), differ))
PY
fi
