// Controller layouts and the game's defaults.
#include "gamecode/main_d/controller_layouts.hpp"

#include "main_d/flow_helpers.hpp"

using namespace gamecode;
using namespace gamecode::main_d;
using namespace gamecode::main_d::layouts;
using ozarur::game_byte;
using ozarur::game_half;
using ozarur::game_word;

namespace {

void memory_copy(uint8_t* rdram, GameContext* ctx, uint32_t to, uint32_t from, uint32_t size) {
    call_args(rdram, ctx, routine_address::memory_copy, to, from, size);
}

void mark_blocks(uint8_t* rdram, GameContext* ctx, uint32_t address, uint32_t size) {
    set_reg(ctx, reg::t1, 0);
    call_args(rdram, ctx, routine::block_bitmap_mark, address, size);
}

// A saved setting's default and the global the game reads it from.
enum class Width { none, byte, half, word };
struct SettingDefault {
    uint32_t offset;
    uint8_t value;
    Width width;
    uint32_t global;
};
constexpr SettingDefault setting_defaults[] = {
    {0x00, 3, Width::half, 0x8010C0E2}, {0x01, 7, Width::half, 0x800D3E90}, {0x02, 1, Width::byte, 0x8010C3E4},
    {0x03, 1, Width::byte, 0x8010C3EE}, {0x04, 1, Width::byte, 0x8010C3F1}, {0x05, 1, Width::byte, 0x8010C3F2},
    {0x06, 1, Width::byte, 0x8010C425}, {0x07, 1, Width::byte, 0x8010C434}, {0x08, 1, Width::byte, 0x8010C441},
    {0x09, 1, Width::byte, 0x8010C44A}, {0x0A, 2, Width::byte, 0x8010C211}, {0x0B, 2, Width::byte, 0x800D5798},
    {0x0C, 0, Width::byte, 0x80119848}, {0x0D, 0, Width::byte, 0x800D0190}, {0x0E, 1, Width::byte, 0x800D1FA8},
    {0x0F, 0, Width::byte, 0x8010D388},
};
constexpr SettingDefault later_defaults[] = {
    {0x18, 1, Width::byte, 0x8010C452}, {0x11, 0, Width::byte, 0x8010BC98}, {0x12, 1, Width::byte, 0x8010C160},
    {0x16, 0, Width::word, 0x800C4618}, {0x13, 35, Width::none, 0},        {0x14, 35, Width::none, 0},
    {0x1A, 35, Width::none, 0},         {0x15, 1, Width::none, 0},         {0x19, 1, Width::byte, 0x8010C17B},
    {0x17, 0, Width::none, 0},
};
constexpr uint32_t cleared_bytes[] = {
    0x8010C440, 0x800D401C, 0x800D401D, 0x800D0171, 0x8010C168, 0x8011CDB0, 0x80119634, 0x8010C170,
    0x8010C178, 0x80125C64, 0x8010D3A6, 0x80119628, 0x8010C179, 0x8010C17A, 0x8010C17C, 0x8010C200,
    0x80111950, 0x801174E0, 0x8010C210, 0x8010C254, 0x8010C43C, 0x8010C3D4, 0x800E7D38, 0x800E7DE0,
};

void apply_default(uint8_t* rdram, const SettingDefault& d) {
    game_byte(rdram, pak_settings + d.offset) = d.value;
    int32_t value = int8_t(d.value);
    switch (d.width) {
    case Width::byte: game_byte(rdram, d.global) = d.value; break;
    case Width::half: game_half(rdram, d.global) = uint16_t(value); break;
    case Width::word: game_word(rdram, d.global) = uint32_t(value); break;
    case Width::none: break;
    }
}

void guest_profile_defaults(uint8_t* rdram, GameContext* ctx, uint32_t port) {
    uint32_t profile = guest_profiles + profile_size * port;
    game_byte(rdram, profile + 2) = 0;
    game_byte(rdram, profile + 1) |= 1;
    mark_blocks(rdram, ctx, profile + 1, 1);
    game_byte(rdram, profile + 1) &= uint8_t(~2u);
    mark_blocks(rdram, ctx, profile + 1, 1);
    call_args(rdram, ctx, routine::drone_block_mark, profile + 0x31, 22);
    call_args(rdram, ctx, routine::block_bitmap_mark_b, profile + 0x31, 1);
    game_byte(rdram, profile + 0x30) &= 0xF0;
    mark_blocks(rdram, ctx, profile + 0x30, 1);
    memory_copy(rdram, ctx, profile + 0x0F, default_layout, 9);
    call_args(rdram, ctx, routine::profile_defaults, profile);
    call_args(rdram, ctx, routine::memory_set, 0x80118A50 + 0xC0 * port, 0, 0xC0);
}

} // namespace

extern "C" void controller_layouts_apply_8009FEE8(uint8_t* rdram, GameContext* ctx) {
    bool use_default = a_u32(ctx, reg::a0) != 0;
    GameStackFrame frame(ctx, 0x18);
    for (uint32_t p = 0; int32_t(p) < int16_t(game_half(rdram, player_count)); ++p) {
        uint32_t setup = car_setups + car_setup_size * p;
        uint32_t port = game_byte(rdram, setup + 1);
        // Kept: a player without a port (5) reads the bytes behind the default layout.
        uint32_t layout = use_default ? default_layout : port_layouts + 9 * port;
        if (port != 5 && game_byte(rdram, layout_changed + port) != 0) {
            game_byte(rdram, layout_changed + port) = 0;
            memory_copy(rdram, ctx, guest_profiles + profile_size * port + 0x0F, layout, 9);
            uint32_t profile = game_word(rdram, setup + 0x24);
            if (profile != 0) {
                memory_copy(rdram, ctx, profile + 0x0F, layout, 9);
                mark_blocks(rdram, ctx, profile + 0x0F, 9);
            }
        }
        for (uint32_t i = 0; i < 9; ++i) {
            game_half(rdram, setup + 0x0C + 2 * i) = game_half(rdram, button_masks + 2 * game_byte(rdram, layout + i));
        }
    }
}

extern "C" void game_defaults_init_800A00DC(uint8_t* rdram, GameContext* ctx) {
    GameStackFrame frame(ctx, 0x18);
    call_args(rdram, ctx, routine::players_update_bd);
    for (uint32_t i = 0; i < 9; ++i) {
        game_byte(rdram, default_layout + i) = default_order[i];
    }
    for (uint32_t port = 0; port < 4; ++port) {
        memory_copy(rdram, ctx, port_layouts + 9 * port, default_layout, 9);
    }
    call_args(rdram, ctx, routine::controller_layouts_apply, 1);

    for (const SettingDefault& d : setting_defaults) {
        apply_default(rdram, d);
    }
    uint8_t pal = game_word(rdram, television) == 0 ? 1 : 0;
    game_byte(rdram, pak_settings + 0x10) = pal;
    game_byte(rdram, pal_flag) = pal;
    for (const SettingDefault& d : later_defaults) {
        apply_default(rdram, d);
    }

    game_byte(rdram, 0x8011249A) = 0;
    game_byte(rdram, 0x800E7D22) = 1;
    for (uint32_t address : cleared_bytes) {
        game_byte(rdram, address) = 0;
    }
    game_half(rdram, 0x8010C166) = 0;
    game_half(rdram, 0x800D9E88) = 0;
    game_half(rdram, view_count) = 1;
    game_half(rdram, player_count) = 1;
    for (uint32_t port = 0; port < 4; ++port) {
        game_half(rdram, port_profile_slot + 2 * port) = 0xFFFE;
    }
    for (uint32_t port = 0; port < 4; ++port) {
        guest_profile_defaults(rdram, ctx, port);
    }
    game_byte(rdram, 0x800E7D18) = 0;
    game_byte(rdram, it_mode) = 0;
}
