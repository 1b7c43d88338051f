#!/usr/bin/env bash
# The whole chain on a one-day observation: a day-long drift scan (1,440
# spectra of 256 bins) through qvMerk, then qvVesk, qvTalv, qvBrin and qvLumi
# on what it wrote, with the main job's options. Prints the wall time and peak
# memory (maximum resident set) of each program and the chain's total wall
# time, with the default number of PNG writer threads, with 1 and with 4, and
# checks that every output file has the same bytes for every thread count.
# The thread count goes into each program folder's qvDefaults.txt. The .qvb
# file and the study files record the run's arguments and clock: those are
# compared without the threads option and without the clock lines ("now",
# "took", "Now").
#   bench/chain_bench.sh [BUILD_DIR] [scratch folder]
# BUILD_DIR holds the built programs (default: the folder above this script,
# so build/bench/chain_bench.sh needs no argument). Needs GNU time
# (/usr/bin/time, Debian package "time").
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/..}" && pwd)
scratch=${2:-$(mktemp -d)}
mkdir -p "$scratch"
scratch=$(cd "$scratch" && pwd)
[ -x /usr/bin/time ] || { echo "chain_bench.sh needs GNU time (/usr/bin/time)"; exit 2; }

rm -rf "$scratch/obs"
"$build/tools/sampleobs/qvSampleObs" "$scratch/obs" --samples 1440 --start "2024-03-01 00:00:00" > /dev/null
echo "observation: $(ls "$scratch/obs" | wc -l) receiver files, 1,440 spectra of 256 bins, in $scratch/obs"

# One program in its folder under the run's folder; appends "name seconds KB"
# to the run's timing list. $1 run folder, $2 program name, $3 writer threads
# (0 for the program's default), then the program and its arguments.
step() {
    local run=$1 name=$2 threads=$3
    shift 3
    mkdir -p "$run/$name"
    [ "$threads" = 0 ] || echo "-${name}Threads $threads" > "$run/$name/qvDefaults.txt"
    (cd "$run/$name" && /usr/bin/time -o ../time.tmp -f "%e %M" "$@" > console.txt) ||
        { tail -n 20 "$run/$name/console.txt"; exit 1; }
    echo "$name $(cat "$run/time.tmp")" >> "$run/times.txt"
    rm -f "$run/time.tmp"
}

for threads in 0 1 4; do
    run="$scratch/t$threads"
    rm -rf "$run"
    mkdir -p "$run"
    step "$run" qvMerk "$threads" "$build/condenser/qvMerk" ../../obs -qvMerkAntXTVTIntegrate 4 \
        -qvMerkGalCrossingGLatNear 1 -qvMerkVelGLonEdgeFrac 0.2 \
        -qvMerkGalCrossingGLonCenterL 40 60 3 -qvMerkGalCrossingGLonNear 1
    step "$run" qvVesk "$threads" "$build/plotter/qvVesk" ../qvMerk
    step "$run" qvTalv "$threads" "$build/sky/qvTalv" ../qvMerk -qvTalv400Csv 1 -qvTalv500Csv 1
    step "$run" qvBrin "$threads" "$build/galaxy/qvBrin" ../qvMerk -qvBrin510Csv 1 -qvBrinVelGLonEdgeLevelL 8 0 0
    step "$run" qvLumi "$threads" "$build/glon/qvLumi" ../qvMerk -qvLumiGalCrossingGLonCenterL 40 60 3 \
        -qvLumiGalCrossingGLonNear 1 -qvLumi580CsvFrac 0.5 -qvLumi582Csv 2
    label=$threads
    [ "$threads" = 0 ] && label="default"
    echo "writer threads $label:"
    awk '{ printf "  %-7s wall %6.2f s   peak memory %5.0f MB\n", $1, $2, $3 / 1024; total += $2 }
         END { printf "  chain   wall %6.2f s\n", total }' "$run/times.txt"
done

# The same bytes; a .qvb or study file without its threads option and clock
# lines.
recorded() { grep -Ev '^(now = UTC time | took [0-9]+ seconds| Now = )' "$1" | sed -E 's/ -qv[A-Za-z]+Threads +[0-9]+//g'; }
same() {
    case $(basename "$1") in
        *.qvb | *Study*.txt) cmp -s <(recorded "$1") <(recorded "$2") ;;
        *) cmp -s "$1" "$2" ;;
    esac
}

# Every output file, in every program's folder, against the run with one
# writer thread (the console texts hold timings and are left out).
outputs() { find . -type f ! -name console.txt ! -name times.txt ! -name qvDefaults.txt | sort; }
status=0
files=0
while IFS= read -r path; do
    files=$((files + 1))
    for threads in 0 4; do
        same "$scratch/t1/$path" "$scratch/t$threads/$path" || { echo "differs with $threads threads: $path"; status=1; }
    done
done < <(cd "$scratch/t1" && outputs)
for threads in 0 4; do
    extra=$(cd "$scratch/t$threads" && outputs | wc -l)
    [ "$extra" = "$files" ] || { echo "$extra files with $threads threads, $files with 1"; status=1; }
done
[ $status = 0 ] && echo "all $files output files identical for the default number of writer threads, 1 and 4"
exit $status
