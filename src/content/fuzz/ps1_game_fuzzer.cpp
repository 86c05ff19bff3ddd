// libFuzzer target for the PlayStation executable and PSV model readers over the fuzzer's bytes.
#include "vessik/content/ps1_game.hpp"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    vessik::corvane_ps1::Exe exe;
    if (vessik::corvane_ps1::parse_exe(exe, bytes) && !exe.call_targets.empty())
        (void)exe.function_end(*exe.call_targets.begin());
    std::vector<vessik::corvane_ps1::PsvVertex> vertices;
    std::vector<vessik::corvane_ps1::PsvPolygon> polygons;
    (void)vessik::corvane_ps1::read_psv_model(bytes, vertices, polygons);
    return 0;
}
