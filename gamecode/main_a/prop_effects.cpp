// Track prop effects: slots taken from the pool and activated, a prop's world position turned into
// its instance's parent frame, the starters of a triggered prop's effect, and the prop sounds.
#include "gamecode/main_a/effect_slots.hpp"
#include "gamecode/main_a/track_props.hpp"

#include "main_a/effect_calls.hpp"

using namespace gamecode;
using namespace gamecode::effects;
namespace es = gamecode::effect_slot;
namespace ep = gamecode::effect_pool;
namespace pr = gamecode::prop_record;
namespace tp = gamecode::track_props;
namespace ir = gamecode::instance_record;

extern "C" void effect_slot_alloc_8005E7EC(uint8_t* rdram, GameContext* ctx) {
    const uint32_t slot = game_word(rdram, ep::free_list);
    if (slot == 0) {
        set_reg(ctx, reg::v0, 0);
        return;
    }
    const int16_t count = int16_t(s16_at(rdram, ep::active_count) + 1);
    game_half(rdram, ep::active_count) = uint16_t(count);
    if (count > s16_at(rdram, ep::count_mark)) {
        game_half(rdram, ep::count_mark) = uint16_t(count);
    }
    game_word(rdram, ep::free_list) = game_word(rdram, slot + es::next_slot);
    game_word(rdram, slot + es::next_slot) = 0;
    game_word(rdram, slot + es::frame) = uint32_t(-1);
    game_word(rdram, slot + es::instance) = uint32_t(-1);
    game_word(rdram, slot + es::car) = 0;
    game_word(rdram, slot + es::slot_data) = 0;
    game_float(rdram, slot + es::last_time) = 0.0f;
    game_word(rdram, slot + es::callback) = 0;
    set_reg(ctx, reg::v0, slot);
}

extern "C" void effect_slot_activate_8005E638(uint8_t* rdram, GameContext* ctx) {
    const uint32_t slot = a_u32(ctx, reg::a0);
    game_word(rdram, slot + es::next_slot) = game_word(rdram, ep::active_list);
    game_word(rdram, ep::active_list) = slot;
}

namespace {

int32_t first_child(uint8_t* rdram, int32_t i) { return s16_at(rdram, ir::address(i) + ir::first_child); }
int32_t link(uint8_t* rdram, int32_t i, uint32_t field) { return s16_at(rdram, ir::address(i) + field); }

bool chain_holds(uint8_t* rdram, int32_t from, uint32_t field, int32_t x) {
    for (int32_t m = link(rdram, from, field); m != ir::none; m = link(rdram, m, field)) {
        if (m == x) {
            return true;
        }
    }
    return false;
}

int32_t parent_of(uint8_t* rdram, int32_t x) {
    const int32_t count = s32_at(rdram, ir::instance_count);
    for (int32_t i = 0; i < count; ++i) {
        const int32_t c = first_child(rdram, i);
        if (c == x) {
            return i;
        }
        if (c != ir::none && (chain_holds(rdram, c, ir::next_sibling, x) || chain_holds(rdram, c, ir::next_in_second_list, x))) {
            return i;
        }
    }
    return -1;
}

int32_t prop_instance(uint8_t* rdram, uint32_t prop) { return s16_at(rdram, prop + pr::instance); }

// The sound kind of a prop's model number, -1 for a silent one.
int32_t sound_kind(int16_t model) {
    switch (model) {
    case 1814: return 0;
    case 1826: case 1833: return 1;
    case 1815: case 1893: case 1919: return 2;
    case 1822: case 1916: return 3;
    case 1816: case 1823: case 1824: case 1825: case 1896: return 5;
    case 1840: case 1898: case 1903: return 6;
    case 1877: return 7;
    case 1874: case 1897: case 1908: case 1912: return 8;
    case 1911: return 9;
    case 1878: return 10;
    default: return model >= 1879 && model <= 1892 ? 8 : -1;
    }
}

void position_to_local(uint8_t* rdram, GameContext* ctx, uint32_t prop) {
    set_reg(ctx, reg::a0, prop);
    prop_position_to_local_8005E710(rdram, ctx);
}

void sound_play(uint8_t* rdram, GameContext* ctx, uint32_t prop, uint32_t view) {
    set_args(ctx, prop, view);
    prop_sound_play_8005E388(rdram, ctx);
}

enum class Placement { place, keep, oriented };

// The starters: a slot for the prop's effect, the prop disarmed, the instance placed as asked,
// the slot activated and the prop's sound; v1 = the slot, 0 when none was free.
void start_effect(uint8_t* rdram, GameContext* ctx, Placement placement) {
    const uint32_t prop = a_u32(ctx, reg::a0), view = a_u32(ctx, reg::a1);
    GameStackFrame frame(ctx, 0x48);
    effect_slot_alloc_8005E7EC(rdram, ctx);
    const uint32_t slot = v0_u32(ctx);
    if (slot == 0) {
        set_reg(ctx, reg::v1, 0);
        return;
    }
    game_word(rdram, slot + es::frame) = 0;
    game_word(rdram, slot + es::slot_data) = prop;
    game_word(rdram, slot + es::callback) = game_word(rdram, prop + pr::step);
    game_float(rdram, slot + es::last_time) = now(rdram);
    game_byte(rdram, prop + pr::armed) = 0;
    const int32_t instance = prop_instance(rdram, prop);
    if (placement == Placement::oriented) {
        uint32_t& flags = instance_flags(rdram, instance);
        if (flags & tp::instance_prop_bit) {
            flags &= ~tp::instance_prop_bit;
            matrix_copy(rdram, ctx, tp::rest_orientation, prop + pr::matrix);
        }
        const uint32_t built = frame.address(0x18);
        set_args(ctx, player_of(int32_t(view)) + player_record::motion, built);
        call_by_address(rdram, ctx, routine::float_matrix_build);
        matrix_copy(rdram, ctx, built, prop + pr::matrix);
    }
    if (placement != Placement::keep) {
        position_to_local(rdram, ctx, prop);
        transform_set(rdram, ctx, instance, prop + pr::position, prop + pr::matrix);
    }
    set_reg(ctx, reg::a0, slot);
    effect_slot_activate_8005E638(rdram, ctx);
    sound_play(rdram, ctx, prop, view);
    set_reg(ctx, reg::v1, slot);
}

} // namespace

extern "C" void instance_parent_find_8005E650(uint8_t* rdram, GameContext* ctx) {
    set_reg(ctx, reg::v0, uint32_t(parent_of(rdram, int16_t(a_u32(ctx, reg::a0)))));
}

extern "C" void prop_position_to_local_8005E710(uint8_t* rdram, GameContext* ctx) {
    const uint32_t prop = a_u32(ctx, reg::a0);
    GameStackFrame frame(ctx, 0x20);
    int32_t i = prop_instance(rdram, prop);
    for (;;) {
        set_reg(ctx, reg::a0, uint32_t(i));
        instance_parent_find_8005E650(rdram, ctx);
        const int32_t parent = int32_t(v0_u32(ctx));
        if (parent == -1) {
            break;
        }
        const uint32_t origin = instance_transform(rdram, parent) + transform_record::position;
        for (uint32_t k = 0; k < 3; ++k) {
            float& coordinate = game_float(rdram, prop + pr::position + 4 * k);
            coordinate = coordinate - game_float(rdram, origin + 4 * k);
        }
        i = parent;
    }
}

extern "C" void prop_effect_start_8005E870(uint8_t* rdram, GameContext* ctx) { start_effect(rdram, ctx, Placement::place); }
extern "C" void prop_effect_start_static_8005F9D8(uint8_t* rdram, GameContext* ctx) { start_effect(rdram, ctx, Placement::keep); }
extern "C" void prop_effect_start_b_8005FCD4(uint8_t* rdram, GameContext* ctx) { start_effect(rdram, ctx, Placement::keep); }
extern "C" void prop_effect_start_oriented_8005FD90(uint8_t* rdram, GameContext* ctx) {
    start_effect(rdram, ctx, Placement::oriented);
}

extern "C" void prop_sound_play_8005E388(uint8_t* rdram, GameContext* ctx) {
    const uint32_t prop = a_u32(ctx, reg::a0);
    const int32_t view = int16_t(a_u32(ctx, reg::a1));
    if (game_byte(rdram, tp::slot_surface_records + uint32_t(tp::slot_surface_size * view)) != tp::surface_props_on ||
        game_byte(rdram, tp::background_race) != 0) {
        return;
    }
    const int32_t kind = sound_kind(s16_at(rdram, prop + pr::current_model));
    if (kind < 0) {
        return;
    }
    GameStackFrame frame(ctx, 0x18);
    set_reg(ctx, reg::a0, game_half(rdram, tp::prop_sound_codes + 2 * uint32_t(kind)));
    call_by_address(rdram, ctx, routine::sound_effect_request);
}

extern "C" void empty_routine_a_8005E908(uint8_t*, GameContext*) {}
extern "C" void empty_routine_b_8005E910(uint8_t*, GameContext*) {}
