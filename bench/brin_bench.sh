#!/usr/bin/env bash
# qvBrin end to end: 30 model archives of 1,024 bins with spectra at all 361
# longitudes, every plot on (about 400 pictures). Prints the wall time with 1
# and 4 PNG writer threads and with the default number, and checks that every
# picture has the same bytes in all three runs.
#   bench/brin_bench.sh [BUILD_DIR] [scratch folder]
# BUILD_DIR holds the built qvBrin and qvGalGen (default: the folder above this
# script, so build/bench/brin_bench.sh needs no argument).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/..}" && pwd)
scratch=${2:-$(mktemp -d)}
mkdir -p "$scratch"
scratch=$(cd "$scratch" && pwd)
brin="$build/galaxy/qvBrin"
galgen="$build/tools/galgen/qvGalGen"

rm -rf "$scratch/gal"
mkdir -p "$scratch/gal"
for k in $(seq -w 0 29); do
    (cd "$scratch/gal" && "$galgen" -bins 1024 -lons -180 180 1 "bench$k" > /dev/null)
done
echo "archives: $(ls "$scratch/gal" | grep -c 'Gal.npz$') of 1,024 bins in $scratch/gal"

for threads in 1 4 0; do
    out="$scratch/t$threads"
    rm -rf "$out"
    mkdir -p "$out"
    start=$(date +%s.%N)
    (cd "$out" && "$brin" ../gal -qvBrinThreads "$threads" > console.txt)
    end=$(date +%s.%N)
    label=$threads
    [ "$threads" = 0 ] && label="default"
    printf 'writer threads %-7s wall %6.2f s, %d pictures\n' "$label" "$(awk "BEGIN{print $end - $start}")" \
        "$(ls "$out" | grep -c '\.png$')"
done

status=0
for f in "$scratch/t1"/*.png; do
    name=$(basename "$f")
    for threads in 4 0; do
        cmp -s "$f" "$scratch/t$threads/$name" || { echo "differs with $threads threads: $name"; status=1; }
    done
done
[ $status = 0 ] && echo "PNG bytes identical for 1, 4 and the default number of writer threads"
exit $status
