#!/usr/bin/env bash
# The main job: a generated sample observation through every program of the
# suite built so far, each program in its own output folder.
#   tools/sample_run.sh BUILD_DIR OUT_DIR
# BUILD_DIR holds the built programs (cmake -S . -B BUILD_DIR); OUT_DIR is made
# anew: OUT_DIR/obs the receiver files, OUT_DIR/qvMerk the condenser's outputs,
# OUT_DIR/qvVesk the data analysis plotter's, OUT_DIR/qvTalv the sky mapper's,
# OUT_DIR/gal model galactic-crossing
# archives, OUT_DIR/qvBrin the galaxy explorer's and OUT_DIR/qvLumi the
# galactic longitude explorer's outputs on them, each with its console text in
# console.txt.
set -euo pipefail
build=$(cd "${1:?usage: tools/sample_run.sh BUILD_DIR OUT_DIR}" && pwd)
out=${2:?usage: tools/sample_run.sh BUILD_DIR OUT_DIR}
rm -rf "$out"
mkdir -p "$out"
out=$(cd "$out" && pwd)

# Runs one program inside its own folder, keeping its console text.
run() {
    local folder=$1
    shift
    mkdir -p "$out/$folder"
    echo "== $folder: $*"
    (cd "$out/$folder" && "$@" > console.txt) || { tail -n 20 "$out/$folder/console.txt"; exit 1; }
}

"$build/tools/sampleobs/qvSampleObs" "$out/obs"
# Every output of the condenser: the 087 exports, the drift scan integrated by
# galactic longitude (plots 089 and 099), and besides the default latitude
# crossing an RA/Dec box and two longitude crossings around the place where the
# scan crosses the galactic plane (RA 19.2 h, longitude 45 degrees).
run qvMerk "$build/condenser/qvMerk" ../obs -qvMerk087Csv 2 -qvMerkAntXTVTIntegrate 4 \
    -qvMerkGalRaDecNearNearL 19.2 10 0.5 2 -qvMerkGalCrossingGLonCenterL 40 50 2 -qvMerkGalCrossingGLonNear 3
run qvVesk "$build/plotter/qvVesk" ../qvMerk
run qvTalv "$build/sky/qvTalv" ../qvMerk
# A six-hour scan crosses the galactic plane once; the galaxy explorer reads
# archives of a model galaxy (flat 220 km/s rotation) that cover every longitude.
run gal "$build/tools/galgen/qvGalGen" -profile box -glon 30 model
run qvBrin "$build/galaxy/qvBrin" -qvBrin510Csv 1 ../gal
run qvLumi "$build/glon/qvLumi" -qvLumiGalCrossingGLonCenter 30 -qvLumi580CsvFrac 0.5 -qvLumi582Csv 2 ../gal

for folder in qvMerk qvVesk qvTalv gal qvBrin qvLumi; do
    echo "$folder wrote: $(cd "$out/$folder" && ls | grep -v '^console.txt$' | tr '\n' ' ')"
done
