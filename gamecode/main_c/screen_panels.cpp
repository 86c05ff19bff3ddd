// Screen object slots and the framed boxes built in them, a second player joining with START,
// the controller input flags and the two unlock flags.
#include <algorithm>
#include <array>

#include "gamecode/game_calls.hpp"
#include "gamecode/hook_natives.hpp"
#include "gamecode/main_c/front_end_screens.hpp"
#include "gamecode/main_c/save_data.hpp"

using namespace gamecode;
using ozarur::game_byte;
using ozarur::game_half;
using ozarur::game_word;
namespace ss = gamecode::screen_slots;
namespace fe = gamecode::front_end;

namespace {

constexpr uint32_t object_release_routine = 0x8005'FED8u;   // a0 object (0 nothing)
constexpr uint32_t object_create_b_routine = 0x8006'0418u;  // a0 0, a1 x, a2 y -> v0 descriptor or 0
constexpr uint32_t object_create_routine = 0x8006'0104u;    // a0 descriptor
constexpr uint32_t sound_effect_play_routine = 0x8006'4908u;
constexpr uint32_t player_update_a_routine = 0x8008'0524u;  // a0 race car, a1 player slot
constexpr uint32_t player_update_b_routine = 0x8007'6854u;  // the registers player_update_a leaves
constexpr uint32_t player_update_c_routine = 0x8008'06A4u;  // a0 race car
constexpr uint32_t player_update_d_routine = 0x8007'6694u;  // a0 player slot, a1 race car

// Descriptor fields the box writes.
constexpr uint32_t object_colour = 0x04, object_x = 0x0E, object_y = 0x10, object_width = 0x14, object_height = 0x16,
                   object_alpha = 0x18, object_word_a = 0x28, object_word_b = 0x2C;

struct Box {
    int32_t x, y, w, h;
};

// Part k of a box's frame: top, left, fill, right, bottom, and whether it takes the fill colour.
Box box_part(const Box& b, uint32_t k, bool& fill) {
    fill = k == 2;
    switch (k) {
    case 0: return {b.x, b.y, b.w, 1};
    case 1: return {b.x, b.y + 1, 1, b.h - 2};
    case 2: return {b.x + 1, b.y + 1, b.w - 2, b.h - 2};
    case 3: return {b.x + b.w - 1, b.y + 1, 1, b.h - 2};
    default: return {b.x, b.y + b.h - 1, b.w, 1};
    }
}

void frame_box_create(uint8_t* rdram, GameContext* ctx) {
    hud_rect_record_hook(rdram, ctx);
    const int32_t ax = int16_t(a_u32(ctx, reg::a0)), ay = int16_t(a_u32(ctx, reg::a1));
    const int32_t bx = int16_t(a_u32(ctx, reg::a2)), by = int16_t(a_u32(ctx, reg::a3));
    const uint32_t sp = a_u32(ctx, reg::sp);
    const uint8_t alpha = uint8_t(game_word(rdram, sp + 16));
    const uint32_t word_a = game_word(rdram, sp + 20), word_b = game_word(rdram, sp + 24);
    const uint8_t id = uint8_t(game_word(rdram, sp + 28));

    uint32_t entry = 0;
    for (uint32_t s = 0; s < ss::count && entry == 0; ++s) {
        entry = game_byte(rdram, ss::address(s) + ss::in_use) == 0 ? ss::address(s) : 0;
    }
    if (entry == 0) {
        return;
    }
    const int32_t x0 = std::min(ax, bx), y0 = std::min(ay, by);
    const Box box{x0, y0, std::max(ax, bx) - x0, std::max(ay, by) - y0};
    const std::array<uint8_t, 8> colours{0, 0, 0, alpha, ss::frame_grey, ss::frame_grey, ss::frame_grey, alpha};
    for (uint32_t k = 0; k < colours.size(); ++k) {
        game_byte(rdram, entry + ss::fill_colour + k) = colours[k];
    }
    game_byte(rdram, entry + ss::keep) = id;
    game_byte(rdram, entry + ss::in_use) = 1;

    SavedRegisters saved(ctx, reg::s2);
    GameStackFrame frame(ctx, 0x40);
    std::array<uint32_t, ss::object_count> parts{};
    for (uint32_t k = 0; k < ss::object_count; ++k) {
        set_reg(ctx, reg::s2, k);
        call_args(rdram, ctx, object_create_b_routine, 0, uint32_t(x0), uint32_t(y0));
        hud_object_record_hook(rdram, ctx);
        parts[k] = v0_u32(ctx);
        game_word(rdram, entry + ss::objects + 4 * k) = parts[k];
        if (parts[k] == 0) {
            continue;   // the object pool is full: nothing to shape (the game wrote through 0)
        }
        bool fill = false;
        const Box part = box_part(box, k, fill);
        game_word(rdram, parts[k] + object_colour) = entry + (fill ? ss::fill_colour : ss::frame_colour);
        game_byte(rdram, parts[k] + object_alpha) = alpha;
        game_half(rdram, parts[k] + object_x) = uint16_t(part.x);
        game_half(rdram, parts[k] + object_y) = uint16_t(part.y);
        game_half(rdram, parts[k] + object_width) = uint16_t(part.w);
        game_half(rdram, parts[k] + object_height) = uint16_t(part.h);
        game_word(rdram, parts[k] + object_word_a) = word_a;
        game_word(rdram, parts[k] + object_word_b) = word_b;
    }
    for (uint32_t part : parts) {
        if (part != 0) {
            call_args(rdram, ctx, object_create_routine, part);
        }
    }
}

void flag_set(uint8_t* rdram, uint32_t controller, uint8_t value) {
    if (int32_t(controller) == -1) {
        for (uint32_t c = 0; c < 4; ++c) {
            game_byte(rdram, fe::controller_flags + c) = value;
        }
    } else if (controller < 4) {
        game_byte(rdram, fe::controller_flags + controller) = value;
    }
}

void join(uint8_t* rdram, GameContext* ctx) {
    const uint32_t slot = fe::player_slots + fe::player_slot_size;
    if (game_byte(rdram, slot + fe::slot_controller) != fe::no_controller) {
        return;
    }
    const uint32_t first = game_byte(rdram, fe::player_slots + fe::slot_controller);
    uint32_t c = 0;
    while (c < 4 && (c == first || (game_half(rdram, fe::pressed + 2 * c) & fe::start_button) == 0)) {
        ++c;
    }
    if (c == 4) {
        return;
    }
    game_byte(rdram, fe::joined_controller) = uint8_t(c);
    game_byte(rdram, slot + fe::slot_controller) = uint8_t(c);
    game_half(rdram, slot + fe::slot_pressed) = game_half(rdram, fe::pressed + 2 * c);
    game_half(rdram, slot + fe::slot_held) = game_half(rdram, fe::held + 2 * c);
    game_half(rdram, slot + fe::slot_repeated) = game_half(rdram, fe::repeated + 2 * c);
    for (uint32_t k = 0; k < 2; ++k) {
        game_byte(rdram, slot + fe::slot_pairs + k) = game_byte(rdram, fe::byte_pairs_a + 2 * c + k);
        game_byte(rdram, slot + fe::slot_pairs + 2 + k) = game_byte(rdram, fe::byte_pairs_b + 2 * c + k);
    }
    const uint32_t car = fe::race_cars + fe::race_car_size * game_byte(rdram, slot + fe::slot_car);
    GameStackFrame frame(ctx, 0x20);
    call_args(rdram, ctx, player_update_a_routine, car, slot);
    call_by_address(rdram, ctx, player_update_b_routine);
    call_args(rdram, ctx, player_update_c_routine, car, slot);
    call_args(rdram, ctx, player_update_d_routine, slot, car);
    game_half(rdram, fe::slot_count) = 2;
    game_half(rdram, fe::view_count) = 2;
    flag_set(rdram, c, 1);
    call_args(rdram, ctx, sound_effect_play_routine, fe::join_sound);
}


// Any profile of the four buffers, in use or not, with a non-zero halfword at one of the offsets.
template <typename Offsets>
bool any_profile(uint8_t* rdram, const Offsets& offsets) {
    for (uint32_t b = 0; b < 4; ++b) {
        for (uint32_t j = 0; j < 5; ++j) {
            for (uint32_t offset : offsets) {
                if (game_half(rdram, gamecode::save_data::profile(b, j) + offset) != 0) {
                    return true;
                }
            }
        }
    }
    return false;
}

void unlock_flags_refresh(uint8_t* rdram) {
    bool a = false;
    for (uint32_t k = 0; k < 3; ++k) {
        a = a || game_half(rdram, fe::progress_words + 2 * k) != 0;
    }
    const uint32_t unlock_words[] = {fe::profile_unlock_words, fe::profile_unlock_words + 2, fe::profile_unlock_words + 4};
    game_byte(rdram, fe::unlock_flag_a) = a || any_profile(rdram, unlock_words) ? 1 : 0;

    game_byte(rdram, fe::unlock_flag_b) = 1;
    for (uint32_t k = 0; k < fe::unlock_groups; ++k) {
        const uint32_t records[] = {fe::profile_records + 32 * k, fe::profile_records_b + 32 * k};
        if (!any_profile(rdram, records) && game_half(rdram, fe::progress_records + 32 * k) == 0 &&
            game_half(rdram, fe::progress_records_b + 32 * k) == 0) {
            game_byte(rdram, fe::unlock_flag_b) = 0;
            return;
        }
    }
}

} // namespace

extern "C" void screen_slots_release_80093A84(uint8_t* rdram, GameContext* ctx) {
    const bool release_kept = (a_u32(ctx, reg::a0) & 0xFF) != 0;
    GameStackFrame frame(ctx, 0x28);
    for (uint32_t s = 0; s < ss::count; ++s) {
        const uint32_t slot = ss::address(s);
        if (game_byte(rdram, slot + ss::in_use) == 0 || (!release_kept && game_byte(rdram, slot + ss::keep) != 0)) {
            continue;
        }
        for (uint32_t k = 0; k < ss::object_count; ++k) {
            const uint32_t object = game_word(rdram, slot + ss::objects + 4 * k);
            if (object != 0) {
                call_args(rdram, ctx, object_release_routine, object);
                game_word(rdram, slot + ss::objects + 4 * k) = 0;
            }
        }
        game_byte(rdram, slot + ss::in_use) = 0;
    }
}

extern "C" void hud_frame_box_create_80093B38(uint8_t* rdram, GameContext* ctx) { frame_box_create(rdram, ctx); }

extern "C" void controller_flag_set_80093DC0(uint8_t* rdram, GameContext* ctx) {
    flag_set(rdram, a_u32(ctx, reg::a0), uint8_t(a_u32(ctx, reg::a1)));
}

extern "C" void second_player_join_80093E08(uint8_t* rdram, GameContext* ctx) { join(rdram, ctx); }

extern "C" void menu_value_zero_80094A38(uint8_t*, GameContext* ctx) { set_reg(ctx, reg::v0, 0); }

extern "C" void unlock_flags_refresh_80094F1C(uint8_t* rdram, GameContext*) { unlock_flags_refresh(rdram); }
