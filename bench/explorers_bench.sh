#!/usr/bin/env bash
# The four explorers, each beside a Python peer (numpy + scipy + matplotlib on
# 14 worker processes) that makes as many pictures of the same pixel size from
# the same amount of data. The runs are interleaved (ours, the peer's, ours,
# ...) so that both see the same load; each is repeated, and the best of the
# repetitions and the ratio peer / ours are printed (above 1: ours is faster).
#
#   bench/explorers_bench.sh BUILD_DIR OUT_DIR [SHARED_DIR] [REPETITIONS] [EXPLORER...]
#
# BUILD_DIR: a Release build (the bench build, -DQV_BUILD_BENCH=ON, or any
# build with the programs and tools). OUT_DIR is made anew. SHARED_DIR holds
# bench/explorers/peer_plots.py and, beside it, one job file per explorer
# named after it (brin.*, vesk.*, talv.*, lumi.*) (default:
# ../shared beside the repository). REPETITIONS defaults to 3; the explorers
# default to all four (qvBrin qvVesk qvTalv qvLumi).
#
# The inputs, written first:
# - qvBrin: 30 model archives of 1,024 bins with spectra at all 361
#   longitudes (qvGalGen), every plot on (386 pictures);
# - qvVesk: a .qvb of 233,280 rows, 30 days of samples 10 s apart with noisy
#   signal columns (94 pictures);
# - qvTalv: a survey of 100,000 samples with every CSV, the ball file and a new
#   mask (33 pictures);
# - qvLumi: 72 centres, 0 to 355 degrees, over 72 longitude-crossing archives
#   of 256 bins (504 pictures).
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
usage="usage: bench/explorers_bench.sh BUILD_DIR OUT_DIR [SHARED_DIR] [REPETITIONS] [EXPLORER...]"
build=$(cd "${1:?$usage}" && pwd)
out=${2:?$usage}
shared=${3:-$repo/../shared}
reps=${4:-3}
shift $(( $# < 4 ? $# : 4 ))
explorers=("$@")
[ ${#explorers[@]} -gt 0 ] || explorers=(qvBrin qvVesk qvTalv qvLumi)
peer=$shared/bench/explorers/peer_plots.py
python=/usr/bin/python3
workers=14

# The peer's job file of an explorer: the file beside the peer script named
# after the explorer's short name, whatever its ending.
declare -A short=([qvBrin]=brin [qvVesk]=vesk [qvTalv]=talv [qvLumi]=lumi)
declare -A job=()
for e in "${explorers[@]}"; do
    [ -n "${short[$e]:-}" ] || { echo "unknown explorer $e" >&2; exit 1; }
    for f in "$shared/bench/explorers/${short[$e]}".*; do [ -f "$f" ] && job[$e]=$f; done
    [ -n "${job[$e]:-}" ] || { echo "no peer job file for $e in $shared/bench/explorers" >&2; exit 1; }
done
[ -f "$peer" ] || { echo "missing $peer" >&2; exit 1; }

rm -rf "$out"
mkdir -p "$out"
out=$(cd "$out" && pwd)

make_inputs() {
    case $1 in
    qvBrin)
        mkdir -p "$out/in/brin"
        for k in $(seq -w 0 29); do
            (cd "$out/in/brin" && "$build/tools/galgen/qvGalGen" -bins 1024 -lons -180 180 1 "bench$k" > /dev/null)
        done ;;
    qvLumi)
        mkdir -p "$out/in/lumi"
        for k in $(seq 0 71); do
            (cd "$out/in/lumi" && "$build/tools/galgen/qvGalGen" -bins 256 -glon $((5 * k)) "bench$k" > /dev/null)
        done
        rm -f "$out/in/lumi"/*[0-9]Gal.npz ;;
    qvTalv)
        mkdir -p "$out/in/talv"
        awk 'BEGIN {
            pi = 3.141592653589793
            print "lat 40.0 long -100.0 amsl 300.0 name Bench Hill"
            print "freqMin 1419.2 freqMax 1421.6 freqBinQty 256"
            print "qvbMenu: TimeUtcMjd  RaH  DecDeg  GLatDeg  GLonDeg  VLSR  Count  AzimuthDeg  ElevationDeg  AntXTVTCmDop AntAvg AntMax RefAvg RefMax AntBAvg AntBMax AntRBAvg AntRBMax TVTAvg TVTMax"
            for (i = 0; i < 100000; i++) {
                scan = int(i / 1000); k = i % 1000
                raH = (k * 24.0 / 1000.0 + scan * 0.013) % 24.0
                dec = -30.0 + scan * 1.15
                p = exp(-((dec - 20.0) / 15.0) ^ 2) * cos(raH / 24.0 * 2 * pi)
                el = 90.0 - (dec > 40.0 ? dec - 40.0 : 40.0 - dec)
                printf "%.6f %.6f %.6f %.6f %.6f 1 1 180 %.6f 0 0 0 0 0 %.6f 0 0 0 0 0\n", 60370.5 + i / 86400.0, raH, dec, dec - 30.0, raH * 15.0 - 180.0, el, p
            }
        }' > "$out/in/talv/survey.qvb" ;;
    qvVesk)
        mkdir -p "$out/in/vesk"
        # 30 days, one sample every 10 s less every tenth (the REF samples),
        # drifting in right ascension at declination 30, with slowly
        # wandering, noisy signal columns.
        awk 'BEGIN {
            srand(7)
            print "lat 40.0 long -100.0 amsl 300.0 name Bench Hill"
            print "freqMin 1419.2 freqMax 1421.6 freqBinQty 256"
            print "qvbMenu: TimeUtcMjd  RaH  DecDeg  GLatDeg  GLonDeg  VLSR  Count  AzimuthDeg  ElevationDeg  AntXTVTCmDop AntAvg AntMax RefAvg RefMax AntBAvg AntBMax AntRBAvg AntRBMax TVTAvg TVTMax"
            walk = 0
            for (i = 0; i < 259200; i++) {
                if (i % 10 == 0) continue
                t = 60370.0 + i * 10.0 / 86400.0
                raH = ((i * 10.0 / 3600.0) * 1.0027379) % 24.0
                walk += rand() - 0.5
                n1 = rand(); n2 = rand(); n3 = rand()
                printf "%.9f %.6f 30.000000 %.6f %.6f %.4f %d 180.000000 80.000000 %.6f %.6f %.6f %.6f %.6f %.6f %.6f %.6f %.6f %.6f %.6f\n", t, raH, (raH - 12.0) * 7.0, raH * 15.0, (raH - 12.0) * 2.0, i, 0.01 * walk + n1, 20 + walk + n2, 30 + walk + 3 * n3, 19 + n1, 25 + n2, 1 + 0.1 * n3, 1.5 + 0.1 * n1, 1 + 0.01 * walk + 0.1 * n2, 1.2 + 0.1 * n3, 1 + 0.05 * n1, 1.3 + 0.1 * n2
            }
        }' > "$out/in/vesk/month.qvb" ;;
    esac
}

# One run of ours in a new folder; prints its wall time.
run_ours() {
    local e=$1 dir=$2
    rm -rf "$dir"
    mkdir -p "$dir"
    local start end
    start=$(date +%s.%N)
    case $e in
    qvBrin) (cd "$dir" && "$build/galaxy/qvBrin" ../../in/brin > console.txt) ;;
    qvVesk) (cd "$dir" && "$build/plotter/qvVesk" ../../in/vesk > console.txt) ;;
    qvTalv) (cd "$dir" && "$build/sky/qvTalv" ../../in/talv -qvTalv400Csv 1 -qvTalvBallCsv 0.5 \
                -qvTalvGalCrossingGLatNear 5 -qvTalvGalCrossingGLonNear 5 -qvTalv500Csv 1 -qvTalv520Csv 1 \
                -qvTalvMaskOutL benchMask -49.7 -90 > console.txt) ;;
    qvLumi) (cd "$dir" && "$build/glon/qvLumi" ../../in/lumi -qvLumiGalCrossingGLonCenterL 0 355 72 \
                -qvLumiGalCrossingGLonNear 1 > console.txt) ;;
    esac || { echo "$e failed, see $dir/console.txt" >&2; exit 1; }
    end=$(date +%s.%N)
    awk "BEGIN{printf \"%.2f\", $end - $start}"
}

run_peer() {
    local e=$1 dir=$2
    rm -rf "$dir"
    local start end
    start=$(date +%s.%N)
    "$python" "$peer" "${job[$e]}" "$dir" "$workers" > /dev/null
    end=$(date +%s.%N)
    awk "BEGIN{printf \"%.2f\", $end - $start}"
}

best() { printf '%s\n' "$@" | sort -g | head -n 1; }

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
summary=()
for e in "${explorers[@]}"; do
    make_inputs "$e"
    ours=() peers=()
    for r in $(seq 1 "$reps"); do
        ours+=("$(run_ours "$e" "$out/ours/$e")")
        peers+=("$(run_peer "$e" "$out/peer/$e")")
    done
    pictures=$(ls "$out/ours/$e" | grep -c '\.png$' || true)
    peerPictures=$(ls "$out/peer/$e" | grep -c '\.png$' || true)
    b=$(best "${ours[@]}")
    p=$(best "${peers[@]}")
    line=$(printf '%-7s ours %7.2f s (%s) %4d pictures   peer %7.2f s (%s) %4d pictures   peer/ours %5.2f' \
        "$e" "$b" "${ours[*]}" "$pictures" "$p" "${peers[*]}" "$peerPictures" "$(awk "BEGIN{print $p / $b}")")
    echo "$line"
    summary+=("$line")
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
