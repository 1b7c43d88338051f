#!/bin/sh
# tools/sample_run.sh empties its output folder, so it must refuse a folder
# that no sample run made. The programs are not needed: an empty build folder
# makes the run stop right after the folder is prepared.
#   check_sample_run_folder.sh SAMPLE_RUN_SCRIPT SCRATCH
set -u
script=$1
work=$2
rm -rf "$work"
mkdir -p "$work/build"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Refused, untouched: a user's folder with files, a plain file, a link.
mkdir "$work/mine" && echo keep > "$work/mine/notes.txt"
echo keep > "$work/file.txt"
mkdir "$work/target" && ln -s "$work/target" "$work/link"
for out in mine file.txt link; do
    if sh -c '"$1" "$2" "$3" 2>"$4"' _ "$script" "$work/build" "$work/$out" "$work/err.txt" >/dev/null; then
        fail "$out was accepted"
    fi
    grep -q "no sample run made\|is not a folder" "$work/err.txt" || fail "$out: no clear message: $(cat "$work/err.txt")"
done
[ "$(cat "$work/mine/notes.txt")" = keep ] || fail "mine/notes.txt changed"
[ "$(cat "$work/file.txt")" = keep ] || fail "file.txt changed"
[ -L "$work/link" ] && [ -d "$work/target" ] || fail "the link or its target changed"

# Taken: a new folder, an empty one, and one an earlier run made (its old
# files go). The run itself then stops for want of programs.
mkdir "$work/empty"
mkdir "$work/earlier" && : > "$work/earlier/.qvSampleRun" && echo old > "$work/earlier/old.txt"
for out in new empty earlier; do
    "$script" "$work/build" "$work/$out" >/dev/null 2>&1
    [ -f "$work/$out/.qvSampleRun" ] || fail "$out was not taken"
done
[ ! -e "$work/earlier/old.txt" ] || fail "the earlier run's files were kept"

[ "$failures" -eq 0 ] && echo "sample run folder checks passed"
exit "$failures"
