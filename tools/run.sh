#!/bin/sh
# Installs what is missing, builds, and starts the keyboard on the bundled tables.
set -e
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/tools/install-deps.sh"
cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=Release -DQELVAN_BUILD_TESTS=OFF -DQELVAN_BUILD_BENCH=OFF >/dev/null
cmake --build "$top/build" --target qelvan -j"$(nproc)"
# The tables are read from the working directory.
cd "$top/tables"
exec "$top/build/src/qelvan"
