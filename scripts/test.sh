#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
bash "$root/scripts/setup.sh"
build="$root/build/test"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVESSIK_BUILD_TESTS=ON -DVESSIK_BUILD_BENCH=ON >/dev/null
cmake --build "$build" -j "$jobs"
cd "$build"
ctest --output-on-failure -j "$jobs" "$@"

# The console runtime's threads once more under ThreadSanitizer.
tsan="$root/build/tsan"
cmake -S "$root" -B "$tsan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS=-fsanitize=thread -DCMAKE_CXX_FLAGS=-fsanitize=thread \
  -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread -DVESSIK_BUILD_TESTS=ON -DVESSIK_BUILD_BENCH=OFF \
  -DVESSIK_ONLY="lib/R64OzarurEvezaro/ozarur;lib/prism" >/dev/null
cmake --build "$tsan" -j "$jobs" --target ozarur_tests prism_tests
ctest --test-dir "$tsan" --output-on-failure -j "$jobs"
