// The two-light list and the ambient light of a view, as the front-end screens build them.
#include "gamecode/main_a/views.hpp"

#include "main_a/float_calls.hpp"

using namespace gamecode;
using namespace gamecode::main_a;
using ozarur::game_float;
using ozarur::game_half;
using ozarur::game_word;
namespace lt = gamecode::lights;
namespace vr = gamecode::view_record;

namespace {

int32_t& light_count(uint8_t* rdram) { return reinterpret_cast<int32_t&>(game_word(rdram, lt::light_count)); }

void copy_vector(uint8_t* rdram, uint32_t to, uint32_t from) {
    for (uint32_t k = 0; k < 3; ++k) {
        game_word(rdram, to + 4 * k) = game_word(rdram, from + 4 * k);
    }
}

void set_light(uint8_t* rdram, uint32_t index, uint32_t direction, uint32_t color, uint32_t kind) {
    // The table holds two lights and polygon_count follows it: an index past them writes nothing.
    if (index >= lt::capacity) {
        return;
    }
    uint32_t light = lt::table + lt::size * index;
    if (direction != 0) {
        copy_vector(rdram, light + lt::direction, direction);
    }
    if (color != 0) {
        copy_vector(rdram, light + lt::color, color);
    }
    game_half(rdram, light + lt::kind) = uint16_t(kind);
}

void reset_lights(uint8_t* rdram, GameContext* ctx, float level) {
    light_count(rdram) = 0;
    GameStackFrame frame(ctx, 0x28);
    const uint32_t white = frame.address(0x18);
    for (uint32_t k = 0; k < 3; ++k) {
        game_float(rdram, white + 4 * k) = 1.0f;
    }
    set_args(ctx, 0, float_bits(level > 1.0f ? 1.0f : level), white);
    view_ambient_set_80053A6C(rdram, ctx);
}

} // namespace

extern "C" void lights_clear_800539E0(uint8_t* rdram, GameContext*) { light_count(rdram) = -1; }

extern "C" void light_set_800539F0(uint8_t* rdram, GameContext* ctx) {
    set_light(rdram, a_u32(ctx, reg::a0), a_u32(ctx, reg::a1), a_u32(ctx, reg::a2), a_u32(ctx, reg::a3));
}

extern "C" void view_ambient_set_80053A6C(uint8_t* rdram, GameContext* ctx) {
    uint32_t view = vr::address(a_u32(ctx, reg::a0));
    float level = bits_float(a_u32(ctx, reg::a1));
    uint32_t color = a_u32(ctx, reg::a2);
    if (light_count(rdram) < 0) {
        light_count(rdram) = 0;
    }
    if (level >= 0.0f) {
        game_float(rdram, view + vr::ambient_level) = level;
    }
    if (color != 0) {
        copy_vector(rdram, view + vr::ambient_color, color);
    }
}

extern "C" void lights_reset_80053AF4(uint8_t* rdram, GameContext* ctx) { reset_lights(rdram, ctx, freg(ctx, 12)); }

// A third light would land on polygon_count: a full list keeps its two lights and answers -1.
extern "C" void light_add_80053B60(uint8_t* rdram, GameContext* ctx) {
    uint32_t direction = a_u32(ctx, reg::a0), color = a_u32(ctx, reg::a1), kind = a_u32(ctx, reg::a2);
    if (light_count(rdram) < 0) {
        reset_lights(rdram, ctx, game_float(rdram, lt::unstarted_level));
    }
    int32_t index = light_count(rdram);
    if (index >= int32_t(lt::capacity)) {
        set_reg(ctx, reg::v0, uint32_t(-1));
        return;
    }
    light_count(rdram) = index + 1;
    set_light(rdram, uint32_t(index), direction, color, kind);
    set_reg(ctx, reg::v0, uint32_t(index));
}

extern "C" void callback_true_80053BCC(uint8_t* rdram, GameContext* ctx) {
    uint32_t sp = a_u32(ctx, reg::sp);
    for (int k = 0; k < 4; ++k) {
        game_word(rdram, sp + 4 * uint32_t(k)) = a_u32(ctx, reg::a0 + k);
    }
    set_reg(ctx, reg::v0, 1);
}
