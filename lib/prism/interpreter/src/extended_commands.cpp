// The renderer's own display-list commands. A block of them starts with the control no-op (the
// family's G_SPNOOP with w0 low 24 bits 0x525464) that chooses the extended opcode; each
// command carries its id in w0's low 24 bits and its first argument in w1; two- and three-word
// forms read the commands after them (whose opcodes are not looked at) and step over them.
#include <array>
#include <cstring>

#include "commands.hpp"
#include "prism/interpreter/interpreter.hpp"
#include "prism/interpreter/rdp.hpp"
#include "prism/interpreter/rsp.hpp"
#include "prism/interpreter/state.hpp"

namespace Prism::commands {

namespace g = gbi;
using g::Command;

namespace {

int16_t s16(uint32_t v) { return int16_t(uint16_t(v)); }
uint32_t bits(uint32_t word, uint32_t shift, uint32_t width) { return (word >> shift) & ((1u << width) - 1); }

// The command after the cursor (1) or the one after it (2); outside game memory it reads as
// zeros and the walk ends the list at the cursor it reaches.
Command further(State& state, const uint8_t* cursor, uint32_t n) {
    const uint8_t* at = cursor + 8 * n;
    if (!state.rdram.containsPointer(at, 8)) {
        return {};
    }
    return readCommand(at);
}

// Only origins: no offsets and no bounds.
ExtendedAlignment origins(uint32_t left, uint32_t right) {
    ExtendedAlignment a;
    a.leftOrigin = uint16_t(left);
    a.rightOrigin = uint16_t(right);
    return a;
}

// Four signed 16-bit values: x0 = w0 high, y0 = w0 low, x1 = w1 high, y1 = w1 low.
struct Corners {
    int32_t x0, y0, x1, y1;
};
Corners corners(const Command& c) { return {s16(c.w0 >> 16), s16(c.w0), s16(c.w1 >> 16), s16(c.w1)}; }

// The 13 settings of a transform group, in the record's order; their bits are not in that order.
TransformGroup groupSettings(uint32_t w0) {
    TransformGroup t;
    t.decompose = uint8_t(bits(w0, 2, 1));
    t.position = uint8_t(bits(w0, 3, 2));
    t.rotation = uint8_t(bits(w0, 5, 2));
    t.scale = uint8_t(bits(w0, 7, 2));
    t.skew = uint8_t(bits(w0, 9, 2));
    t.perspective = uint8_t(bits(w0, 11, 2));
    t.vertex = uint8_t(bits(w0, 13, 2));
    t.texcoord = uint8_t(bits(w0, 22, 2));
    t.tile = uint8_t(bits(w0, 15, 2));
    t.lookAt = uint8_t(bits(w0, 24, 2));
    t.order = uint8_t(bits(w0, 17, 2));
    t.aspect = uint8_t(bits(w0, 20, 2));
    t.edit = uint8_t(bits(w0, 19, 1));
    return t;
}

using Handler = void (*)(State&, const uint8_t*&, const Command&);

void nothing(State&, const uint8_t*&, const Command&) {}

void alignedTextureRect(State& s, const uint8_t*& cursor, const Command& c) {
    Corners r = corners(further(s, cursor, 1));
    Command st = further(s, cursor, 2);
    // The flip flag sits in bit 27, above both origin fields (the format's bit 7 lies inside the
    // left origin; nothing writes this command).
    s.rdp->textureRectAligned(r.x0, r.y0, r.x1, r.y1, uint8_t(bits(c.w1, 0, 3)), s16(st.w0 >> 16), s16(st.w0),
                              s16(st.w1 >> 16), s16(st.w1), bits(c.w1, 27, 1) != 0,
                              origins(bits(c.w1, 3, 12), bits(c.w1, 15, 12)));
    cursor += 16;
}

void alignedFillRect(State& s, const uint8_t*& cursor, const Command& c) {
    Corners r = corners(further(s, cursor, 1));
    s.rdp->fillRectAligned(r.x0, r.y0, r.x1, r.y1, origins(bits(c.w1, 0, 12), bits(c.w1, 12, 12)));
    cursor += 8;
}

void viewportWithOrigin(State& s, const uint8_t*& cursor, const Command& c) {
    s.rsp->loadViewport(further(s, cursor, 1).w1, uint16_t(bits(c.w1, 0, 12)), 0, 0);
    cursor += 8;
}

void alignedScissor(State& s, const uint8_t*& cursor, const Command& c) {
    Corners r = corners(further(s, cursor, 1));
    s.rdp->setScissorAligned(uint8_t(bits(c.w1, 0, 2)), r.x0, r.y0, r.x1, r.y1,
                             origins(bits(c.w1, 2, 12), bits(c.w1, 14, 12)));
    cursor += 8;
}

ExtendedAlignment alignmentWithOffsets(const Command& c, const Command& offsets) {
    ExtendedAlignment a = origins(bits(c.w1, 0, 12), bits(c.w1, 12, 12));
    Corners o = corners(offsets);
    a.ulxOffset = o.x0, a.ulyOffset = o.y0, a.lrxOffset = o.x1, a.lryOffset = o.y1;
    return a;
}

void rectangleAlignment(State& s, const uint8_t*& cursor, const Command& c) {
    s.rdp->setRectAlign(alignmentWithOffsets(c, further(s, cursor, 1)));
    cursor += 8;
}

void viewportAlignment(State& s, const uint8_t*& cursor, const Command& c) {
    Command o = further(s, cursor, 1);
    s.rsp->setViewportAlign(uint16_t(bits(c.w1, 0, 12)), s16(o.w0 >> 16), s16(o.w0));
    cursor += 8;
}

void scissorAlignment(State& s, const uint8_t*& cursor, const Command& c) {
    ExtendedAlignment a = alignmentWithOffsets(c, further(s, cursor, 1));
    Command b = further(s, cursor, 2);
    a.minX = int32_t(b.w0 >> 16), a.minY = int32_t(b.w0 & 0xFFFF);
    a.maxX = int32_t(b.w1 >> 16), a.maxY = int32_t(b.w1 & 0xFFFF);
    s.rdp->setScissorAlign(a);
    cursor += 16;
}

void transformGroup(State& s, const uint8_t*& cursor, const Command& c) {
    uint32_t w0 = further(s, cursor, 1).w0;
    s.rsp->setTransformGroup(c.w1, bits(w0, 0, 1) != 0, bits(w0, 1, 1) != 0, groupSettings(w0));
    cursor += 8;
}

void editTransformGroups(State& s, const uint8_t*& cursor, const Command& c) {
    uint32_t w0 = further(s, cursor, 1).w0;
    s.rsp->editTransformGroups(c.w1, bits(w0, 1, 1) != 0, groupSettings(w0));
    cursor += 8;
}

void verticesWithPrevious(State& s, const uint8_t*& cursor, const Command& c) {
    s.rsp->loadVerticesWithPrevious(further(s, cursor, 1).w1, bits(c.w1, 8, 8), bits(c.w1, 0, 8));
    cursor += 8;
}

void floatMatrix(State& s, const uint8_t*& cursor, const Command& c) {
    s.rsp->matrixFloat(further(s, cursor, 1).w1, uint8_t(bits(c.w1, 0, 8) ^ s.rsp->pushFlag));
    cursor += 8;
}

void vertexFloatBuffer(State& s, const uint8_t*& cursor, const Command& c) {
    Command b = further(s, cursor, 1);
    s.rsp->setVertexFloatBuffer(bits(c.w1, 0, 1) != 0, bits(c.w1, 1, 4), b.w0, b.w1);
    cursor += 8;
}

void fogFloats(State& s, const uint8_t*& cursor, const Command&) {
    Command f = further(s, cursor, 1);
    float multiplier, offset;
    std::memcpy(&multiplier, &f.w0, 4);
    std::memcpy(&offset, &f.w1, 4);
    s.rsp->setFogFloat(multiplier, offset);
    cursor += 8;
}

// One field of the extended draw flags.
template <uint32_t Shift, uint32_t Width>
void drawField(State& s, const uint8_t*&, const Command& c) {
    s.rdp->setExtendedDrawField(Shift, Width, bits(c.w1, 0, Width));
}

#define PRISM_CALL(object, operation) [](State& s, const uint8_t*&, const Command&) { s.object->operation(); }

const std::array<Handler, 60> kHandlers = {
    nothing,                                                                       // 0
    nothing,                                                                       // 1
    alignedTextureRect,                                                            // 2
    alignedFillRect,                                                               // 3
    viewportWithOrigin,                                                            // 4
    alignedScissor,                                                                // 5
    rectangleAlignment,                                                            // 6
    viewportAlignment,                                                             // 7
    scissorAlignment,                                                              // 8
    [](State& s, const uint8_t*&, const Command& c) { s.frameRateOverride = s16(c.w1); },             // 9
    [](State& s, const uint8_t*&, const Command& c) { s.rsp->vertexTestBegin(uint8_t(c.w1)); },      // 10
    PRISM_CALL(rsp, vertexTestEnd),                                                // 11
    transformGroup,                                                                // 12
    // 13: the command's projection bit lies inside the id, so it always pops model-view groups.
    [](State& s, const uint8_t*&, const Command& c) { s.rsp->popTransformGroups(uint8_t(c.w1), false); },
    drawField<0, 1>,                                                               // 14 rectangle upscale mark
    drawField<1, 2>,                                                               // 15 filtering choice
    drawField<3, 1>,                                                               // 16 LOD scale mark
    [](State& s, const uint8_t*&, const Command& c) { s.rsp->setForceBranch((c.w1 & 1) != 0); },      // 17
    [](State& s, const uint8_t*&, const Command& c) { s.renderToRamOverride = int8_t(c.w1 & 1); },    // 18
    editTransformGroups,                                                           // 19
    verticesWithPrevious,                                                          // 20
    PRISM_CALL(rsp, pushViewport),                                                 // 21
    PRISM_CALL(rsp, popViewport),                                                  // 22
    PRISM_CALL(rdp, pushScissor),                                                  // 23
    PRISM_CALL(rdp, popScissor),                                                   // 24
    PRISM_CALL(rsp, pushOtherMode),                                                // 25
    PRISM_CALL(rsp, popOtherMode),                                                 // 26
    PRISM_CALL(rdp, pushCombine),                                                  // 27
    PRISM_CALL(rdp, popCombine),                                                   // 28
    [](State& s, const uint8_t*&, const Command&) { s.rsp->pushProjectionMatrix(); },                // 29
    [](State& s, const uint8_t*&, const Command&) { s.rsp->popProjectionMatrix(); },                 // 30
    PRISM_CALL(rdp, pushEnvColor),                                                 // 31
    PRISM_CALL(rdp, popEnvColor),                                                  // 32
    PRISM_CALL(rdp, pushBlendColor),                                               // 33
    PRISM_CALL(rdp, popBlendColor),                                                // 34
    PRISM_CALL(rdp, pushFogColor),                                                 // 35
    PRISM_CALL(rdp, popFogColor),                                                  // 36
    PRISM_CALL(rdp, pushFillColor),                                                // 37
    PRISM_CALL(rdp, popFillColor),                                                 // 38
    PRISM_CALL(rdp, pushPrimColor),                                                // 39
    PRISM_CALL(rdp, popPrimColor),                                                 // 40
    PRISM_CALL(rsp, pushGeometryMode),                                             // 41
    PRISM_CALL(rsp, popGeometryMode),                                              // 42
    [](State& s, const uint8_t*&, const Command& c) { s.ditherNoiseStrength = float(c.w1 & 0xFFFF) / 1024.0f; },
    [](State& s, const uint8_t*&, const Command& c) { s.extendedRdramAddressing = uint8_t(c.w1 & 1); }, // 44
    [](State& s, const uint8_t*&, const Command& c) { s.rsp->setProjectionAdjust(c.w1); },           // 45
    [](State& s, const uint8_t*&, const Command& c) { s.rsp->setViewAdjust(c.w1); },                 // 46
    [](State& s, const uint8_t*&, const Command& c) { s.rsp->setNoNearClipping((c.w1 & 1) == 0); },  // 47
    floatMatrix,                                                                   // 48
    vertexFloatBuffer,                                                             // 49
    [](State& s, const uint8_t*&, const Command& c) {                              // 50
        s.texcoordWrap[0] = float(s16(c.w1 >> 16)) / 4.0f;
        s.texcoordWrap[1] = float(s16(c.w1)) / 4.0f;
    },
    [](State& s, const uint8_t*&, const Command& c) { s.rdp->setRectExtendedValue(uint8_t(c.w1 & 3)); }, // 51
    fogFloats,                                                                     // 52
    drawField<4, 8>,                                                               // 53 car id
    drawField<12, 16>,                                                             // 54 haze
    drawField<28, 1>,                                                              // 55 sky fog after this draw
    [](State& s, const uint8_t*&, const Command& c) { s.rsp->setWallMode(uint8_t(c.w1 & 3)); },      // 56
    [](State& s, const uint8_t*&, const Command& c) { s.rdp->setExtendedDrawValue(c.w1); },          // 57
    [](State& s, const uint8_t*&, const Command& c) { s.rsp->excludeWallTexture(c.w1); },            // 58
    [](State& s, const uint8_t*&, const Command& c) { s.rdp->setExtendedDrawValue16(uint16_t(c.w1)); }, // 59
};

#undef PRISM_CALL

} // namespace

void extendedCommand(State& state, const uint8_t*& cursor) {
    Command c = readCommand(cursor);
    uint32_t id = c.w0 & 0xFFFFFF;
    if (id < kHandlers.size()) {
        kHandlers[id](state, cursor, c);
    }
}

// The renderer's control commands ride on the family's no-op; a plain no-op does nothing.
void spNoop(State& state, const uint8_t*& cursor) {
    Command c = readCommand(cursor);
    if (g::fields::controlMarker.get(c) != g::fields::controlMarkerValue) {
        return;
    }
    uint32_t argument = g::fields::controlArgument.get(c);
    switch (g::fields::controlCode.get(c)) {
    case 0: {
        // Lets a game find out that it runs on this renderer; only game memory is written.
        uint32_t address = state.rsp->fromSegmentedMasked(argument);
        if (state.rdram.contains(address, 4)) {
            uint32_t one = 1;
            std::memcpy(state.rdram.base() + address, &one, 4);
        }
        break;
    }
    case 1:
        if (state.interpreter != nullptr) {
            state.interpreter->extendedOpcode = uint8_t(argument);
        }
        break;
    case 2:
        if (state.interpreter != nullptr) {
            state.interpreter->extendedOpcode = 0;
        }
        break;
    case 3:
        state.pushDisplayList(cursor);
        [[fallthrough]];
    case 4: cursor = state.rdram.base() + state.rsp->fromSegmentedMasked(argument) - 8; break;
    default: break;
    }
}

} // namespace Prism::commands
