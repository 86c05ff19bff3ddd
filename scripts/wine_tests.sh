#!/usr/bin/env bash
# Runs a Windows test program of the Direct3D 12 back end under Wine, whose Direct3D 12 runs on
# the system's Vulkan driver: a private Wine prefix beside the program, one private Xvfb for the
# run (DXGI answers "unsupported" without a display), and the Vulkan validation layer, whose
# errors fail the run. A second, short run without a display checks the factory's refusal.
# Usage: wine_tests.sh PROGRAM.exe [gtest arguments...]
set -euo pipefail
program="$1"
shift
build="$(cd "$(dirname "$program")" && pwd)"
export WINEPREFIX="$build/wineprefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
# Without virtual heaps each shader-visible heap costs about a second and large root signatures
# exceed the driver's descriptor-set count.
export VKD3D_CONFIG=virtual_heaps

display_file="$(mktemp)"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$display_file" >/dev/null 2>&1 &
xvfb_pid=$!
cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  kill "$xvfb_pid" 2>/dev/null || true
  rm -f "$display_file"
}
trap cleanup EXIT
for _ in $(seq 100); do
  [ -s "$display_file" ] && break
  sleep 0.1
done
display=":$(head -n 1 "$display_file")"

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  DISPLAY="$display" wineboot -i >/dev/null 2>&1
fi

log="$build/$(basename "$program" .exe).log"
status=0
DISPLAY="$display" VK_INSTANCE_LAYERS=VK_LAYER_KHRONOS_validation wine "$program" "$@" 2>&1 | tee "$log" || status=$?
if [ "$status" -ne 0 ]; then
  exit "$status"
fi
if grep -q "Validation Error" "$log"; then
  echo "wine_tests: the Vulkan validation layer reported errors (see $log)" >&2
  exit 1
fi
env -u DISPLAY wine "$program" --no-display --gtest_filter='D3D12Factory.*' "$@"
