#include "interpreter_harness.hpp"

#include <xxhash.h>

namespace Prism::testing {

namespace {

constexpr uint32_t kTextSize = 0x400;
constexpr uint32_t kDataSize = 0x200;

std::vector<GBIDescription> standInRows(GameMemory& memory) {
    std::vector<GBIDescription> rows;
    for (uint32_t f = 0; f < GBIFamilyCount; f++) {
        GBIFamily family = GBIFamily(f);
        if (family == GBIFamily::RDP) {
            continue;
        }
        memory.pattern(microcodeText(family), kTextSize, f * 2 + 1);
        memory.pattern(microcodeData(family), kDataSize, f * 2 + 2);
        rows.push_back(syntheticRow(memory, "stand-in", family, {}, microcodeText(family), kTextSize,
                                    microcodeData(family), kDataSize));
    }
    return rows;
}

} // namespace

GBIDescription syntheticRow(const GameMemory& memory, const char* name, GBIFamily family, GBIFlags flags,
                            uint32_t text, uint32_t textSize, uint32_t data, uint32_t dataSize) {
    auto& m = const_cast<GameMemory&>(memory);
    return {name,
            family,
            flags,
            textSize,
            XXH3_64bits(m.data() + text, textSize),
            dataSize,
            XXH3_64bits(m.data() + data, dataSize)};
}

uint32_t microcodeText(GBIFamily family) { return 0x300000 + uint32_t(family) * 0x1000; }
uint32_t microcodeData(GBIFamily family) { return microcodeText(family) + 0x800; }

Harness::Harness(uint32_t memorySize)
    : memory(memorySize), database(standInRows(memory)), state(memory.data(), memory.size(), &interrupts, nullptr),
      interpreter(database) {
    interpreter.setState(&state);
}

void Harness::beginTask(GBIFamily family) {
    state.rsp->reset();
    interpreter.loadUCode(microcodeText(family), microcodeData(family), true);
}

void Harness::run(uint32_t listAddress) { interpreter.runDisplayList(listAddress, memory.data() + listAddress); }

void Harness::runTask(GBIFamily family, const ListWriter& list) {
    beginTask(family);
    run(list.start());
}

} // namespace Prism::testing
