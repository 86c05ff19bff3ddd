// Any bytes run as an F3DEX2 or S2DEX2 display list or as a raw RDP list (whole, or cut in two
// lists), through the end of frame, in a small game memory: the interpreter neither crashes nor
// reads or writes outside game memory (the address sanitizer sees the memory's exact extent).
//
// The first byte chooses the form and, for a cut raw list, where it is cut; the rest is the list.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include <xxhash.h>

#include "prism/interpreter/interpreter.hpp"
#include "prism/interpreter/state.hpp"
#include "prism/interpreter/ucode_database.hpp"

namespace {

using namespace Prism;

constexpr uint32_t kMemory = 0x40000;
constexpr uint32_t kList = 0x1000;
constexpr uint32_t kMicrocode = 0x3C000; // two stand-in microcodes of 0x400 + 0x200 bytes each
constexpr uint32_t kText = 0x400, kData = 0x200;

uint32_t textOf(int which) { return kMicrocode + uint32_t(which) * 0x1000; }

struct Fixture {
    std::vector<uint8_t> memory = std::vector<uint8_t>(kMemory);
    GBIDatabase database;

    Fixture() : database(rows(memory)) {}

    static std::vector<GBIDescription> rows(std::vector<uint8_t>& m) {
        std::vector<GBIDescription> out;
        const GBIFamily families[2] = {GBIFamily::F3DEX2, GBIFamily::S2DEX2};
        for (int i = 0; i < 2; i++) {
            uint32_t text = textOf(i), data = text + 0x800;
            for (uint32_t a = text; a < text + 0x1000; a++) {
                m[a] = uint8_t(a * 131 + uint32_t(i) * 17 + 1);
            }
            out.push_back({"stand-in", families[i], {}, kText, XXH3_64bits(&m[text], kText), kData,
                           XXH3_64bits(&m[data], kData)});
        }
        return out;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Fixture fixture;
    if (size < 1) {
        return 0;
    }
    const uint8_t control = data[0];
    data++, size--;
    std::vector<uint8_t>& m = fixture.memory;
    std::fill(m.begin(), m.begin() + kMicrocode, 0);
    size = std::min<size_t>(size, kMicrocode - kList);
    std::memcpy(m.data() + kList, data, size);

    uint32_t interrupts = 0;
    State state(m.data(), kMemory, &interrupts, nullptr);
    state.commandLimit = 1u << 16; // a list that loops ends sooner than in the game
    DisplayListInterpreter interpreter(fixture.database);
    interpreter.setState(&state);
    const uint8_t* list = m.data() + kList;
    switch (control & 3) {
    case 0:
    case 1:
        interpreter.loadUCode(textOf(control & 1), textOf(control & 1) + 0x800, true);
        interpreter.runDisplayList(kList, list);
        break;
    case 2: interpreter.runRDPList(kList, list, list + size); break;
    case 3: {
        size_t cut = std::min<size_t>(size, size_t(control >> 2) * 4);
        interpreter.runRDPList(kList, list, list + cut);
        interpreter.runRDPList(kList + uint32_t(cut), list + cut, list + size);
        break;
    }
    }
    state.endFrame();
    state.endFrame();
    return 0;
}
