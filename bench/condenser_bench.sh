#!/usr/bin/env bash
# The condenser at scale: generates a day (8,640 spectra of 256 bins, a REF
# sample every 10th, one every 10 s, in one file) and 30 days (259,200
# spectra, one file per day) of observations, and runs qvMerk with every
# default plot on them. Prints wall time, user time and peak memory of each
# run, the reader's speed, the Python peer pipeline's time on the same day
# (15 worker processes), the time of each stage and the peak memory after it
# (asked through QV_STAGE_TIMES), and compares every output file of the day run with
# 1 writer thread against the default run byte for byte (the threads option
# in the command echo and the run's own clock lines aside).
#
#   bench/condenser_bench.sh BUILD_DIR OUT_DIR [SHARED_DIR] [--no-month]
#
# BUILD_DIR: a Release build with -DQV_BUILD_BENCH=ON. OUT_DIR is made anew.
# SHARED_DIR holds bench/peer_pipeline.py (default: ../shared beside the
# repository). --no-month skips the 30-day run (about a minute).
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:?usage: bench/condenser_bench.sh BUILD_DIR OUT_DIR [SHARED_DIR] [--no-month]}" && pwd)
out=${2:?usage: bench/condenser_bench.sh BUILD_DIR OUT_DIR [SHARED_DIR] [--no-month]}
shared=${3:-$repo/../shared}
month=1
for arg in "$@"; do [ "$arg" = "--no-month" ] && month=0; done
[ "$shared" = "--no-month" ] && shared=$repo/../shared
rm -rf "$out"
mkdir -p "$out"
out=$(cd "$out" && pwd)
merk=$build/condenser/qvMerk
gen=$build/tools/sampleobs/qvSampleObs

# Runs qvMerk in its own folder under /usr/bin/time; prints one result line.
# With QV_STAGE_TIMES set, qvMerk writes each stage's time and the peak
# memory so far to standard error: kept in stages_LABEL.txt and shown.
timed_run() {
    local label=$1 folder=$2 stages=$3
    shift 3
    mkdir -p "$folder"
    (cd "$folder" && if [ "$stages" = stages ]; then export QV_STAGE_TIMES=1; fi &&
        /usr/bin/time -f "%e %U %M" -o ../time_$label.txt "$merk" "$@" > console.txt 2> ../stages_$label.txt) ||
        { tail -n 20 "$folder/console.txt"; exit 1; }
    read -r wall user peak < "$out/time_$label.txt"
    # /usr/bin/time gives KiB; MB here are 10^6 bytes, as the stage lines'.
    printf "%-22s wall %7.2f s   user %7.2f s   peak memory %7.1f MB\n" "$label" "$wall" "$user" \
        "$(echo "$peak * 1024 / 1000000" | bc -l)"
    if [ "$stages" = stages ]; then sed 's/^/    /' "$out/stages_$label.txt"; fi
}

# Every file of two output folders byte for byte, after taking the threads
# option out of the 1-thread run's command echo (console, study text, .qvb
# header) and the lines of the run's own clock out of the texts.
compare_outputs() {
    /usr/bin/python3 - "$1" "$2" <<'PY'
import os, re, sys
a, b = sys.argv[1], sys.argv[2]
names = sorted(os.listdir(a))
clock = re.compile(rb"^.*(now = |local time|took [0-9]+ seconds).*$", re.I | re.M)
differ = 0
for name in names:
    x = open(os.path.join(a, name), "rb").read()
    path = os.path.join(b, name)
    y = open(path, "rb").read().replace(b" -qvMerkThreads 1", b"") if os.path.exists(path) else None
    if name.endswith(".txt") and y is not None:
        x, y = clock.sub(b"", x), clock.sub(b"", y)
    if x != y:
        print("  DIFFERS:", name)
        differ += 1
if sorted(os.listdir(b)) != names:
    print("  file lists differ")
    differ += 1
print("compared %d files of the default run and the 1-thread run: %d differ" % (len(names), differ))
PY
}

echo "== generating observations"
"$gen" "$out/day" --samples 8640 --interval-s 10 --files 1 > /dev/null
[ $month = 1 ] && "$gen" "$out/month" --samples 259200 --interval-s 10 --files 30 > /dev/null
echo "day: $(du -sh "$out/day" | cut -f1) of text; raw spectra 8640 x 256 x 8 bytes = 17.7 MB"
[ $month = 1 ] && echo "month: $(du -sh "$out/month" | cut -f1) of text; raw spectra 259200 x 256 x 8 bytes = 530.8 MB"

echo "== reader alone"
# The day's one file on one core (its lines are otherwise parsed in pieces on
# every core), then on all.
if command -v taskset > /dev/null; then
    echo -n "one core: "
    taskset -c 0 "$build/bench/reader_bench" "$out/day" 5
fi
echo -n "all cores: "
"$build/bench/reader_bench" "$out/day" 5
[ $month = 1 ] && echo -n "all cores: " && "$build/bench/reader_bench" "$out/month" 3

echo "== qvMerk, every default plot"
timed_run day_default "$out/day_default" stages ../day
timed_run day_1_thread "$out/day_1_thread" quiet ../day -qvMerkThreads 1
compare_outputs "$out/day_default" "$out/day_1_thread"
if [ $month = 1 ]; then
    timed_run month_default "$out/month_default" stages ../month
    read -r _ _ peak < "$out/time_month_default.txt"
    echo "month peak memory = $(echo "scale=2; $peak * 1024 / 530841600" | bc)x the raw spectra (goal: under 4x)"
fi

echo "== Python peer pipeline on the day, 15 processes"
if [ -f "$shared/bench/peer_pipeline.py" ]; then
    if ! /usr/bin/time -f "%e %U %M" -o "$out/time_peer.txt" /usr/bin/python3 "$shared/bench/peer_pipeline.py" \
        "$out/day/$(ls "$out/day" | head -n 1)" "$out/peer" 15 > "$out/peer_console.txt" 2>&1; then
        echo "the peer pipeline failed (numpy and matplotlib for /usr/bin/python3?): see $out/peer_console.txt" >&2
        exit 1
    fi
    read -r wall user peak < "$out/time_peer.txt"
    printf "%-22s wall %7.2f s   user %7.2f s\n" "python peer" "$wall" "$user"
    read -r merk_wall _ < "$out/time_day_default.txt"
    echo "qvMerk day is $(echo "scale=2; $wall / $merk_wall" | bc)x faster than the peer (goal: 4x)"
else
    echo "peer pipeline not found at $shared/bench/peer_pipeline.py (give SHARED_DIR)"
fi
