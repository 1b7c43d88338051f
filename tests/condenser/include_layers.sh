#!/bin/sh
# The condenser's folders are layers and an include only runs down them:
# core/ at the bottom; input/, datafiles/ and plots/ above it, each including
# only core/ and itself; pipeline/ on top. In qvVesk only main.cpp includes
# the driver. Prints every include that breaks this and fails when there is one.
#   include_layers.sh SOURCE_DIR
cd "$1" || exit 2
status=0
layer() {
    case "$1" in
        core) echo 0 ;;
        input | datafiles | plots) echo 1 ;;
        pipeline) echo 2 ;;
        *) echo 3 ;;
    esac
}
for file in condenser/*/*.h condenser/*/*.cpp; do
    from=$(basename "$(dirname "$file")")
    for path in $(sed -n 's|^#include "\(condenser/[a-z_]*/[a-z_0-9]*\.h\)"|\1|p' "$file"); do
        target=$(basename "$(dirname "$path")")
        [ "$target" = "$from" ] && continue
        if [ "$(layer "$target")" -ge "$(layer "$from")" ]; then
            echo "$file includes $path"
            status=1
        fi
    done
done
for file in plotter/*.h plotter/*.cpp; do
    case "$file" in plotter/main.cpp | plotter/driver.cpp) continue ;; esac
    if grep -q '^#include "plotter/driver.h"' "$file"; then
        echo "$file includes plotter/driver.h"
        status=1
    fi
done
exit $status
