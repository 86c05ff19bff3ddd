#!/usr/bin/env bash
# Installs what is missing, builds the program and runs it with the given arguments.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
bash "$root/scripts/setup.sh"
build="$root/build/release"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DVESSIK_BUILD_TESTS=OFF -DVESSIK_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target vessik
exec "$build/src/main/vessik" "$@"
