#pragma once
// An interpreter on synthetic game memory: a State, an interpreter whose microcode database has
// one stand-in microcode per family (digests computed over bytes the harness writes), and the
// calls the renderer context makes for each graphics task.
#include <cstdint>
#include <vector>

#include "game_memory_fixture.hpp"
#include "prism/interpreter/interpreter.hpp"
#include "prism/interpreter/rdp.hpp"
#include "prism/interpreter/rsp.hpp"
#include "prism/interpreter/state.hpp"
#include "prism/interpreter/ucode_database.hpp"

namespace Prism::testing {

// A database row for the microcode bytes at text and data, digests as detection computes them.
GBIDescription syntheticRow(const GameMemory& memory, const char* name, GBIFamily family, GBIFlags flags,
                            uint32_t text, uint32_t textSize, uint32_t data, uint32_t dataSize);

// Where the stand-in microcode of a family lies.
uint32_t microcodeText(GBIFamily family);
uint32_t microcodeData(GBIFamily family);

class Harness {
public:
    explicit Harness(uint32_t memorySize = 0x400000);

    // A graphics task of the family's microcode: the RSP is reset and the microcode loaded, as
    // the renderer context does before running the task's list.
    void beginTask(GBIFamily family);
    void run(uint32_t listAddress);
    // Writes the list and runs it as one task of the family.
    void runTask(GBIFamily family, const ListWriter& list);

    Workload& workload() { return state.workload(); }
    RSP& rsp() { return *state.rsp; }
    RDP& rdp() { return *state.rdp; }

    GameMemory memory;
    uint32_t interrupts = 0;
    GBIDatabase database;
    State state;
    DisplayListInterpreter interpreter;
};

} // namespace Prism::testing
