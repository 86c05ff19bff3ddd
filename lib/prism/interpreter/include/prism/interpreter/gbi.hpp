#pragma once
// Command tables of the microcode families. A GBI is one family's table: the handler of each of
// the 256 opcodes, the resets that run when a task starts or a microcode is loaded, the family's
// values of the microcode-dependent constants, and the flags of the last detected microcode.
// An interpreter owns one GBITable with a GBI per family; a family's GBI is built the first
// time a microcode of that family is detected and kept.
#include <array>
#include <cstddef>
#include <cstdint>

namespace Prism {

class State;

// A command handler gets the state and the cursor, a host pointer to the current command. It
// may leave the cursor (a one-command instruction), advance it by 8 bytes per further command
// it consumes, point it 8 bytes before another command (a branch: the walk adds 8), or null it
// (the list ends).
using CommandHandler = void (*)(State& state, const uint8_t*& cursor);
using ResetHook = void (*)(State& state);

enum class GBIFamily : uint32_t {
    None = 0, // recognised microcode without a command table of its own
    RDP = 1,  // raw RDP command lists
    F3D = 2,
    F3DGE007 = 3,
    F3DPD = 4,
    F3DWaveRace = 5,
    F3DEX = 6,
    F3DEX2 = 7,
    F3DZEX2 = 8,
    S2DEX = 9,
    S2DEX2 = 10,
    L3DEX2 = 11,
};
inline constexpr size_t GBIFamilyCount = 12;

// The flags a database row gives its microcode.
struct GBIFlags {
    bool noNearClipping = false;
    bool hVariant = false;      // command 0xD5 with argument 1 updates the combined matrix
    bool pointLighting = false; // vertices may be lit by point lights
    bool operator==(const GBIFlags&) const = default;
};

// Microcode-dependent constants, by id.
enum GBIConstant : uint32_t {
    G_MTX_MODELVIEW = 0,
    G_MTX_PROJECTION = 1,
    G_MTX_MUL = 2,
    G_MTX_LOAD = 3,
    G_MTX_NOPUSH = 4,
    G_MTX_PUSH = 5,
    G_TEXTURE_ENABLE = 6,
    G_SHADING_SMOOTH = 7,
    G_CULL_FRONT = 8,
    G_CULL_BACK = 9,
    G_CULL_BOTH = 10,
    GBIConstantCount = 11,
};

struct GBI {
    GBIFamily family = GBIFamily::None; // None while not built
    ResetHook taskReset = nullptr;      // a graphics task starts
    ResetHook loadReset = nullptr;      // after a load-microcode command
    std::array<CommandHandler, 256> handlers{};
    std::array<uint32_t, GBIConstantCount> constants{};
    GBIFlags flags;

    uint32_t constant(GBIConstant id) const { return constants[id]; }
};

class GBITable {
public:
    GBITable();

    GBI& at(GBIFamily family) { return gbis_[size_t(family)]; }
    // Builds the family's GBI the first time (family None: every time) and returns it.
    GBI& build(GBIFamily family);
    // The GBI of raw RDP lists, built on first use.
    GBI& rawRDP();

private:
    std::array<GBI, GBIFamilyCount> gbis_;
};

} // namespace Prism
