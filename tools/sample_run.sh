#!/usr/bin/env bash
# The main job: a generated sample observation through the whole suite, each
# program in its own output folder.
#   tools/sample_run.sh BUILD_DIR OUT_DIR
# BUILD_DIR holds the built programs (cmake -S . -B BUILD_DIR); OUT_DIR is made
# anew: OUT_DIR/obs the receiver files, OUT_DIR/qvMerk the condenser's outputs
# (the .qvb file, plots and galactic-crossing archives), and OUT_DIR/qvVesk,
# OUT_DIR/qvTalv, OUT_DIR/qvBrin and OUT_DIR/qvLumi the explorers' outputs on
# them, each folder with its console text in console.txt.
set -euo pipefail
build=$(cd "${1:?usage: tools/sample_run.sh BUILD_DIR OUT_DIR}" && pwd)
out=${2:?usage: tools/sample_run.sh BUILD_DIR OUT_DIR}
# OUT_DIR is emptied before the run, so only a folder that an earlier sample
# run made (it holds the marker file) or an empty one is taken: a user's
# folder given by mistake stays untouched.
marker=.qvSampleRun
if [ -e "$out" ] || [ -L "$out" ]; then
    if [ -L "$out" ] || [ ! -d "$out" ]; then
        echo "tools/sample_run.sh: $out is not a folder; give a new or empty folder, or one an earlier sample run made" >&2
        exit 1
    fi
    if [ -n "$(ls -A "$out")" ] && [ ! -f "$out/$marker" ]; then
        echo "tools/sample_run.sh: $out holds files that no sample run made; give a new or empty folder, or one an earlier sample run made" >&2
        exit 1
    fi
fi
rm -rf "$out"
mkdir -p "$out"
out=$(cd "$out" && pwd)
: > "$out/$marker"

# Runs one program inside its own folder, keeping its console text.
run() {
    local folder=$1
    shift
    mkdir -p "$out/$folder"
    echo "== $folder: $*"
    (cd "$out/$folder" && "$@" > console.txt) || { tail -n 20 "$out/$folder/console.txt"; exit 1; }
}

# Three day-long drift scans, one a day at elevations 55, 67 and 80 degrees
# (declinations +5, +17 and +30): each crosses the galactic plane twice, in
# the first quadrant near longitudes 38, 51 and 66, and toward the
# anticentre.
gen="$build/tools/sampleobs/qvSampleObs"
"$gen" "$out/obs" --samples 1440 --el-deg 55 --start "2024-03-01 00:00:00" --seed 1 > /dev/null
"$gen" "$out/obs" --samples 1440 --el-deg 67 --start "2024-03-02 00:00:00" --seed 2 > /dev/null
"$gen" "$out/obs" --samples 1440 --el-deg 80 --start "2024-03-03 00:00:00" --seed 3 > /dev/null
echo "== obs: $(ls "$out/obs" | wc -l) receiver files"

# The condenser: the drift scans integrated by galactic longitude (plots 089
# and 099), the latitude crossing of the samples within 1 degree of the plane
# (velocity edges at a fifth of the power range), and three longitude
# crossings for the galactic longitude explorer.
run qvMerk "$build/condenser/qvMerk" ../obs -qvMerkAntXTVTIntegrate 4 \
    -qvMerkGalCrossingGLatNear 1 -qvMerkVelGLonEdgeFrac 0.2 \
    -qvMerkGalCrossingGLonCenterL 40 60 3 -qvMerkGalCrossingGLonNear 1
# One-minute data: plot 481 gets one bin a minute (its default is 30 s).
run qvVesk "$build/plotter/qvVesk" ../qvMerk -qvVesk481res 1440
run qvTalv "$build/sky/qvTalv" ../qvMerk -qvTalv400Csv 1 -qvTalv500Csv 1
# Velocity edges where the mean spectra fall below 8 (the line peaks stand
# near 20 over a continuum of 1), read at every longitude with data.
run qvBrin "$build/galaxy/qvBrin" ../qvMerk -qvBrin510Csv 1 -qvBrinVelGLonEdgeLevelL 8 0 0
run qvLumi "$build/glon/qvLumi" ../qvMerk -qvLumiGalCrossingGLonCenterL 40 60 3 -qvLumiGalCrossingGLonNear 1 \
    -qvLumi580CsvFrac 0.5 -qvLumi582Csv 2

for folder in qvMerk qvVesk qvTalv qvBrin qvLumi; do
    echo "$folder wrote $(cd "$out/$folder" && ls | grep -c '\.png$') plots and" \
        "$(cd "$out/$folder" && ls | grep -v '\.png$' | grep -v '^console.txt$' | tr '\n' ' ')"
done
