// The 13-byte car settings entries of a profile: one setter per field behind the program's car
// registry, paint, add-on and paint-style hooks, the paint bit packers, the game's defaults for
// the 22 cars, and the profile's chosen-car byte.
#include <cmath>

#include "gamecode/hook_natives.hpp"
#include "main_c/save_data_internal.hpp"

using namespace gamecode;
using namespace gamecode::save_data;
using namespace gamecode::save_data::detail;
using ozarur::game_byte;
using ozarur::game_float;

namespace {

void store_marked(uint8_t* rdram, GameContext* ctx, uint32_t address, uint8_t value) {
    game_byte(rdram, address) = value;
    mark(rdram, ctx, address, 1);
}

void pack_component2(uint8_t* rdram, GameContext* ctx, uint32_t first, uint32_t value) {
    const uint32_t address = first + 2;
    store_marked(rdram, ctx, address, uint8_t((game_byte(rdram, address) & 0x07) | (value << 3)));
}

void pack_style(uint8_t* rdram, GameContext* ctx, uint32_t first, uint32_t value) {
    const uint32_t address = first + 2;
    store_marked(rdram, ctx, address, uint8_t((game_byte(rdram, address) & 0xF8) | (value & 7)));
}

void pack_component1(uint8_t* rdram, GameContext* ctx, uint32_t first, uint32_t value) {
    const uint32_t address = first + 1;
    store_marked(rdram, ctx, address, uint8_t((game_byte(rdram, address) & 0x03) | ((value & 0x1F) << 2)));
}

void pack_component0(uint8_t* rdram, GameContext* ctx, uint32_t first, uint32_t value) {
    game_byte(rdram, first) = uint8_t((game_byte(rdram, first) & 0x1F) | ((value & 7) << 5));
    game_byte(rdram, first + 1) = uint8_t((game_byte(rdram, first + 1) & 0xFC) | ((value >> 3) & 3));
    mark(rdram, ctx, first, 2);
}

// The entry of a1's car in the profile a0 (after the registry may have moved a0).
uint32_t entry_of(GameContext* ctx) {
    return car_entry(a_u32(ctx, reg::a0), a_u32(ctx, reg::a1) & 0xFF);
}

void setting_set(uint8_t* rdram, GameContext* ctx, uint32_t offset, int addon_flag = -1) {
    vessik::cars::car_record_address_hook(rdram, ctx);
    const uint32_t field = entry_of(ctx) + offset;
    if (addon_flag >= 0) {
        car_addon_setting_hook(rdram, ctx, field, int32_t(a_u32(ctx, reg::a1) & 0xFF), addon_flag);
    }
    store_marked(rdram, ctx, field, uint8_t(a_u32(ctx, reg::a2)));
}

using Packer = void (*)(uint8_t*, GameContext*, uint32_t, uint32_t);

// component 0..2 for the paint hook, -1 for the paint style.
void paint_set(uint8_t* rdram, GameContext* ctx, int component, Packer pack) {
    GameStackFrame frame(ctx, 0x18);
    vessik::cars::car_record_address_hook(rdram, ctx);
    const uint32_t first = entry_of(ctx) + 1;
    set_reg(ctx, reg::a0, first);
    if (component >= 0) {
        car_paint_hook(rdram, ctx, component);
    } else {
        corvane_paint_style_hook(rdram, ctx);
    }
    const uint32_t value = a_u32(ctx, reg::a2);
    set_reg(ctx, reg::a1, value);
    pack(rdram, ctx, first, value);
}

uint8_t rounded(float value) { return uint8_t(int32_t(std::nearbyint(value))); }

} // namespace

namespace gamecode::save_data::detail {

void car_settings_fill_defaults(uint8_t* rdram, GameContext* ctx, uint32_t profile) {
    static constexpr Packer packers[4] = {pack_component0, pack_component1, pack_style, pack_component2};
    for (uint32_t c = 0; c < car_count; ++c) {
        const uint32_t e = car_entry(profile, c);
        for (uint32_t k = 0; k < 4; ++k) {
            packers[k](rdram, ctx, e + 1, game_byte(rdram, car_defaults::paint[k] + c));
        }
        for (uint32_t k = 0; k < 6; ++k) {
            store_marked(rdram, ctx, e + 4 + k, game_byte(rdram, car_defaults::bytes[k] + c));
        }
        for (uint32_t k = 0; k < 3; ++k) {
            float value = game_float(rdram, car_defaults::floats[k] + 4 * c) * 100.0f;
            if (k > 0) value -= 75.0f;
            store_marked(rdram, ctx, e + 10 + k, rounded(value));
        }
        checksum_update(rdram, ctx, 12, e);
        mark(rdram, ctx, e + 1, 12);
    }
}

void profile_car_store(uint8_t* rdram, GameContext* ctx, uint32_t address, uint32_t car) {
    set_args(ctx, address, car);
    vessik::cars::profile_car_hook(rdram, ctx);
    store_marked(rdram, ctx, address, uint8_t((game_byte(rdram, address) & 0xE0) | (car & 0x1F)));
}

void profile_flag_store(uint8_t* rdram, GameContext* ctx, uint32_t address, uint32_t value) {
    const uint32_t flag = address + 1;
    store_marked(rdram, ctx, flag, uint8_t((game_byte(rdram, flag) & 0x7F) | ((value & 1) << 7)));
}

} // namespace gamecode::save_data::detail

extern "C" void car_setting_set_e12_800975BC(uint8_t* rdram, GameContext* ctx) { setting_set(rdram, ctx, 12); }
extern "C" void car_setting_set_e11_80097608(uint8_t* rdram, GameContext* ctx) { setting_set(rdram, ctx, 11); }
extern "C" void car_setting_set_e10_80097654(uint8_t* rdram, GameContext* ctx) { setting_set(rdram, ctx, 10); }
extern "C" void car_setting_set_e9_800976A0(uint8_t* rdram, GameContext* ctx) { setting_set(rdram, ctx, 9); }
extern "C" void car_setting_set_e8_800976EC(uint8_t* rdram, GameContext* ctx) { setting_set(rdram, ctx, 8); }
extern "C" void car_setting_set_e7_80097738(uint8_t* rdram, GameContext* ctx) { setting_set(rdram, ctx, 7); }
extern "C" void car_setting_set_e6_80097784(uint8_t* rdram, GameContext* ctx) { setting_set(rdram, ctx, 6, 0); }
extern "C" void car_setting_set_e5_800977D0(uint8_t* rdram, GameContext* ctx) { setting_set(rdram, ctx, 5, 1); }
extern "C" void car_setting_set_e4_8009781C(uint8_t* rdram, GameContext* ctx) { setting_set(rdram, ctx, 4); }

extern "C" void paint_component2_pack_80097868(uint8_t* rdram, GameContext* ctx) {
    pack_component2(rdram, ctx, a_u32(ctx, reg::a0), a_u32(ctx, reg::a1));
}
extern "C" void car_paint_set_2_800978AC(uint8_t* rdram, GameContext* ctx) { paint_set(rdram, ctx, 2, pack_component2); }
extern "C" void paint_style_pack_800978F0(uint8_t* rdram, GameContext* ctx) {
    pack_style(rdram, ctx, a_u32(ctx, reg::a0), a_u32(ctx, reg::a1));
}
extern "C" void car_paint_style_set_80097934(uint8_t* rdram, GameContext* ctx) { paint_set(rdram, ctx, -1, pack_style); }
extern "C" void paint_component1_pack_80097978(uint8_t* rdram, GameContext* ctx) {
    pack_component1(rdram, ctx, a_u32(ctx, reg::a0), a_u32(ctx, reg::a1));
}
extern "C" void car_paint_set_1_800979C0(uint8_t* rdram, GameContext* ctx) { paint_set(rdram, ctx, 1, pack_component1); }
extern "C" void paint_component0_pack_80097A04(uint8_t* rdram, GameContext* ctx) {
    pack_component0(rdram, ctx, a_u32(ctx, reg::a0), a_u32(ctx, reg::a1));
}
extern "C" void car_paint_set_0_80097A5C(uint8_t* rdram, GameContext* ctx) { paint_set(rdram, ctx, 0, pack_component0); }

extern "C" void car_settings_defaults_80097AA0(uint8_t* rdram, GameContext* ctx) {
    GameStackFrame frame(ctx, 0x28);
    car_settings_fill_defaults(rdram, ctx, a_u32(ctx, reg::a0));
}

extern "C" void profile_flag_bit7_set_80097F48(uint8_t* rdram, GameContext* ctx) {
    profile_flag_store(rdram, ctx, a_u32(ctx, reg::a0), a_u32(ctx, reg::a1));
}

extern "C" void profile_car_set_80097F8C(uint8_t* rdram, GameContext* ctx) {
    GameStackFrame frame(ctx, 0x18);
    profile_car_store(rdram, ctx, a_u32(ctx, reg::a0), a_u32(ctx, reg::a1));
}
