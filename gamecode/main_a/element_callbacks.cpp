// HUD element callbacks: the stunt boxes, the blinking BONUS TIME box, an element hidden by a
// state byte, and a sprite that rises up a side of the screen in a random colour.
#include "gamecode/main_a/element_callbacks.hpp"

#include "gamecode/hook_natives.hpp"
#include "gamecode/main_a/image_banks.hpp"
#include "gamecode/main_a/race_clock.hpp"
#include "main_a/game_rand.hpp"
#include "main_a/hud_object_calls.hpp"

using namespace gamecode;
using namespace gamecode::main_a;
using ozarur::game_byte;
using ozarur::game_float;
using ozarur::game_half;
using ozarur::game_word;
namespace ec = gamecode::element_callbacks;
namespace od = gamecode::object_desc;
namespace ho = gamecode::hud_objects;

namespace {

void keep(GameContext* ctx) { set_reg(ctx, reg::v0, 1); }

} // namespace

extern "C" void stunt_box_update_80060E34(uint8_t* rdram, GameContext* ctx) {
    const uint32_t desc = a_u32(ctx, reg::a0);
    const uint32_t arg = game_word(rdram, desc + od::update_arg);
    const uint32_t kind = arg & 0xF, player = (arg >> 4) & 0xF;
    const int32_t mode = int32_t(game_word(rdram, ec::game_mode));
    uint32_t hide = 1;
    if (mode != 2 && mode != 0) {
        set_reg(ctx, reg::a1, uint32_t(s8_at(rdram, ec::stunts_on_all_tracks)));
        vessik::pellix_host_track_flag(rdram, ctx);
        hide = a_u32(ctx, reg::a1) != 0 ? 0 : (game_byte(rdram, ec::track_number) == 11 ? 0 : 1);
    }
    set_args(ctx, desc, hide);
    stunt_box_hide_hook(rdram, ctx);
    hide = a_u32(ctx, reg::a1);
    uint32_t v = ho::object_variant_set(rdram, desc, int32_t(hide));
    if (v == 0) {
        v = ho::object_variant_set(rdram, desc, int32_t(player) >= s16_at(rdram, ec::player_count) ? 1 : 0);
    }
    if (v == 0 && kind == 1) {
        ho::object_variant_set(rdram, desc, game_byte(rdram, ec::trick_scoring + player) == 0 ? 1 : 0);
    }
    keep(ctx);
}

extern "C" void bonus_time_box_update_80060F24(uint8_t* rdram, GameContext* ctx) {
    const uint32_t desc = a_u32(ctx, reg::a0);
    const float x = (game_float(rdram, ec::bonus_time_end) - game_float(rdram, race_clock::timer_game_time)) - 1.0f;
    int32_t hide = 1;
    if (!(x < 0.0f)) {
        const float y = x * 4.0f;   // four blinks a second
        hide = y - float(trunc_to_s32(y)) < 0.5f ? 1 : 0;
    }
    const int32_t stop = int32_t(game_word(rdram, ec::bonus_time_stop));
    if (stop == 2 || stop == 3) {
        game_word(rdram, desc + od::update_fn) = 0;
        ho::object_variant_set(rdram, desc, 1);
        keep(ctx);
        return;
    }
    if (ho::object_variant_set(rdram, desc, hide) != 0) {
        keep(ctx);
        return;
    }
    uint32_t& arg = game_word(rdram, desc + od::update_arg);
    const uint32_t kind = arg & 0xF;
    const float full = kind == 1 ? 192.0f : 255.0f;
    const uint32_t alpha = x > 1.0f ? uint32_t(full) : uint32_t(trunc_to_s32(x * full));
    game_byte(rdram, desc + od::alpha) = uint8_t(alpha);
    uint32_t& memo = game_word(rdram, desc + od::update_memo);
    const uint32_t applied = game_byte(rdram, desc + od::alpha);
    if (memo != applied) {
        if ((arg & 0xF0) == 0) {   // the one-time move, on the first visible change
            arg |= 0xF0;
            if (s16_at(rdram, ec::player_count) >= 2) {
                game_half(rdram, desc + od::y) = uint16_t(s16_at(rdram, desc + od::y) - 50);
            }
        }
        if (kind != 0) {
            game_byte(rdram, game_word(rdram, desc + od::color_ptr) + 3) = uint8_t(applied);
        }
        memo = applied;
        ho::object_create(rdram, desc);
    }
    keep(ctx);
}

extern "C" void hide_on_state_update_800612C0(uint8_t* rdram, GameContext* ctx) {
    ho::object_variant_set(rdram, a_u32(ctx, reg::a0), s8_at(rdram, ec::hide_state) >= 2 ? 1 : 0);
    keep(ctx);
}

extern "C" void rising_sprite_update_80061440(uint8_t* rdram, GameContext* ctx) {
    const uint32_t desc = a_u32(ctx, reg::a0);
    const uint32_t s = game_word(rdram, desc + od::update_state);
    int8_t& phase = reinterpret_cast<int8_t&>(game_byte(rdram, s + ec::sprite_phase));
    float& x = game_float(rdram, s + ec::sprite_x);
    float& y = game_float(rdram, s + ec::sprite_y);
    switch (phase) {
    case 0: {
        const int32_t m = game_rand_below(rdram, 7.0f);
        const uint32_t name = game_word(rdram, ec::rising_sprite_palettes + 4 * uint32_t(m));
        GameStackFrame frame(ctx, 0x20);
        game_word(rdram, desc + od::color_ptr) =
            ho::palette_record_find(rdram, ctx, name, frame.address(0x18), 0, int32_t(game_byte(rdram, image_banks::bank_count)) - 1);
        const int32_t e = game_rand_below(rdram, 140.0f);
        const int32_t home = e < 71 ? e + 20 : e + 156;   // 20..90 or 227..295: clear of the centre
        game_half(rdram, desc + od::x) = uint16_t(home);
        game_half(rdram, s + ec::sprite_home_x) = uint16_t(home);
        x = float(home);
        y = float(s16_at(rdram, desc + od::y));
        game_byte(rdram, s + ec::sprite_wait) = uint8_t(game_rand_below(rdram, 32.0f));
        game_byte(rdram, s + ec::sprite_sideways) = uint8_t(game_rand_below(rdram, 256.0f));
        game_byte(rdram, s + ec::sprite_rising) = uint8_t(game_rand_below(rdram, 224.0f));
        phase = 1;
        break;
    }
    case 1: {
        int8_t& wait = reinterpret_cast<int8_t&>(game_byte(rdram, s + ec::sprite_wait));
        if (wait == 0) {
            phase = 2;
        } else {
            wait = int8_t(wait - 1);
        }
        break;
    }
    case 2: {
        int32_t v = s8_at(rdram, s + ec::sprite_sideways);
        const int32_t d = int16_t(s16_at(rdram, s + ec::sprite_home_x) - int16_t(trunc_to_s32(x)));
        const int32_t distance = d < 0 ? -d : d;
        if (distance >= 9) {
            v = -v;
        } else if ((v > 0 && 90.0f < x && x < 160.0f) || (v < 0 && 160.0f < x && x < 226.0f)) {
            v = -v;   // never sways into the screen's centre band
        }
        game_byte(rdram, s + ec::sprite_sideways) = uint8_t(v);
        const double scale = game_float(rdram, ec::frame_time_scale);
        x = float(double(x) + double(v) * (1.0 / 512.0) * 30.0 * scale);
        y = float(double(y) - (double(game_byte(rdram, s + ec::sprite_rising)) + 32.0) * (1.0 / 64.0) * 30.0 * scale);
        game_half(rdram, desc + od::x) = uint16_t(trunc_to_s32(x));
        game_half(rdram, desc + od::y) = uint16_t(trunc_to_s32(y));
        if (y < -15.0f) {
            phase = 0;
            game_half(rdram, desc + od::y) = 260;   // below the screen: started again from there
        }
        break;
    }
    default:
        break;
    }
    ho::object_create(rdram, desc);
    keep(ctx);
}
