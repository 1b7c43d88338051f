#!/bin/sh
# The whole test suite under AddressSanitizer and UndefinedBehaviorSanitizer:
# configures build-sanitize/ (beside build/, never replacing it), builds every
# program and test there and runs CTest. Any sanitizer report fails its test.
# Usage, from anywhere:  tests/sanitize.sh [extra ctest arguments]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
dir="$root/build-sanitize"
jobs=${QV_JOBS:-6}
flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer -g"
# gcc 12 gives a false -Wrestrict warning under the sanitizers, so warnings
# stay warnings in this build only.
cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_WERROR=OFF \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_C_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined"
cmake --build "$dir" -j"$jobs"
ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:strict_string_checks=1} \
UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1} \
  ctest --test-dir "$dir" -j"$jobs" --output-on-failure "$@"
