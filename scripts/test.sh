#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
bash "$root/scripts/setup.sh"
build="$root/build/test"
# Line tables are enough for the backtraces of a failing test and ThreadSanitizer's reports; full
# debug information costs about a fifth of the build.
lean=(-DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG")
# The sanitizer builds look for races and memory faults, not speed: -O1 keeps their reports exact
# and builds in about three quarters of the time.
sanitized=(-DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG")
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${lean[@]}" \
  -DVESSIK_BUILD_TESTS=ON -DVESSIK_BUILD_BENCH=ON >/dev/null
cmake --build "$build" -j "$jobs"
cd "$build"
ctest --output-on-failure -j "$jobs" "$@"

# The render interface's Direct3D 12 back end, cross-built for Windows and run under Wine (whose
# Direct3D 12 runs on the same Vulkan driver), with a private Wine prefix and Xvfb.
if command -v x86_64-w64-mingw32-g++-posix >/dev/null && command -v wine >/dev/null && command -v Xvfb >/dev/null; then
  win="$root/build/windows"
  cmake -S "$root" -B "$win" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${lean[@]}" \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/mingw-w64-x86_64.cmake" \
    -DVESSIK_BUILD_TESTS=ON -DVESSIK_BUILD_BENCH=OFF >/dev/null
  cmake --build "$win" -j "$jobs" --target keel_d3d12_tests
  bash "$root/scripts/wine_tests.sh" "$win/lib/keel/keel_d3d12_tests.exe"
else
  echo "Skipping the Direct3D 12 tests: the mingw-w64 cross compiler, Wine or Xvfb is not installed."
fi

# The console runtime's, the renderer's and the input layer's threads once more under
# ThreadSanitizer. Test programs of the folders configured here that are not built (the render
# interface's own and the progress store's among them: the latter would bring most of the program
# into this build) are listed by ctest as *_NOT_BUILT and skipped.
tsan="$root/build/tsan"
cmake -S "$root" -B "$tsan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${sanitized[@]}" \
  -DCMAKE_C_FLAGS=-fsanitize=thread -DCMAKE_CXX_FLAGS=-fsanitize=thread \
  -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread -DVESSIK_BUILD_TESTS=ON -DVESSIK_BUILD_BENCH=OFF \
  -DVESSIK_ONLY="lib/R64OzarurEvezaro/ozarur;lib/keel;lib/texture_hash;lib/prism;lib/ZarnikFrontend/zarnikinput;lib/R64OzarurEvezaro/libzarnik;lib/R64OzarurEvezaro/N64Zarnik;lib/ZarnikFrontend/zarnikui;lib/uiengine;src/main;src/online;src/cars;src/content;src/tracks;src/options;src/progress" >/dev/null
threaded=(ozarur_tests vessik_texture_hash_tests prism_tests prism_render_tests prism_workers_tests prism_shaders_tests
  prism_textures_tests prism_interpreter_tests prism_framebuffers_tests prism_frames_tests zarnikinput_tests)
cmake --build "$tsan" -j "$jobs" --target "${threaded[@]}"
# Here the point is the threads, so each test program runs once, whole, rather than test by test
# (which starts the software GPU driver again for every test). The GPU tests that only compare
# pixels with the CPU model take most of this step's time on that driver and add nothing under
# ThreadSanitizer; they run in the main build above.
pixels_only='-RasterGpuTest.*:FrameDrawingGpuTest.*:Frames/FrameGoldenGpuTest.*:FixedPipelinesGpuTest.*:TextureDecodeGpuTest.*:FramebufferOperationsTest.*:FramebufferChangesTest.*:RenderTargetGpuTest.*'
TSAN_OPTIONS="suppressions=$root/scripts/tsan.supp" GTEST_FILTER="$pixels_only" ctest --test-dir "$tsan" \
  --output-on-failure -j "$jobs" -R "^($(IFS='|'; echo "${threaded[*]}"))[.]whole\$"

# libFuzzer targets (the data store's document reader, the Controller Pak repair, the WAV reader, the UI style sheet and markup reader, the menu-input profiles reader, the mod translator, online play's packet and record readers, the ghost file readers, the stored collectibles and records readers, the CHD image reader, disc images and cue sheets, the LZS decoder, the mod system's readers of manifests, packages and the mod list, the ROM patch applier and the mod installer, the DDS and picture decoders, the UI's image decoder, the zip and names.txt readers, the display-list interpreter): a small
# clang build of just the fuzzers and what they need, each run for a few seconds.
fuzz="$root/build/fuzz"
fuzz_flags="-fsanitize=fuzzer-no-link,address,undefined"
CC=clang CXX=clang++ cmake -S "$root" -B "$fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${sanitized[@]}" \
  -DCMAKE_C_FLAGS="$fuzz_flags" -DCMAKE_CXX_FLAGS="$fuzz_flags" \
  -DVESSIK_BUILD_FUZZERS=ON -DVESSIK_BUILD_TESTS=ON -DVESSIK_BUILD_BENCH=OFF \
  -DVESSIK_ONLY="lib/R64OzarurEvezaro/ozarur;lib/R64OzarurEvezaro/libzarnik;lib/R64OzarurEvezaro/N64Zarnik;lib/ZarnikFrontend/zarnikui;lib/ZarnikFrontend/zarnikinput;src/progress;src/cars;src/tracks;src/options;src/audio;lib/uiengine;lib/keel;lib/texture_hash;lib/prism;src/main;src/online;src/content;src/textures" >/dev/null
cmake --build "$fuzz" -j "$jobs" --target fuzz_pak_repair fuzz_data_store_reader fuzz_wav_reader fuzz_uiengine_sheet_markup fuzz_controls_reader fuzz_config_reader fuzz_mod_translator \
  fuzz_online_host_packets fuzz_online_client_packets fuzz_online_readers fuzz_ghost_reader fuzz_collectibles_reader fuzz_records_reader fuzz_chd_image fuzz_disc_open fuzz_lzs \
  fuzz_ps1_models fuzz_dc_import \
  fuzz_mod_readers fuzz_rom_patch fuzz_mod_installer fuzz_upscale_dds fuzz_upscale_decode_image fuzz_upscale_zip_reader fuzz_upscale_names_reader fuzz_display_list \
  fuzz_prism_image_bytes
ctest --test-dir "$fuzz" -R '^fuzz_' --output-on-failure -j "$jobs"
