// The records panel shown during a race: built from its object list, its five name cells and
// time texts filled from a record table (made-up rows where a table has no record), timed out
// against the race clock, alternated between the two tables and taken down on request.
#include "gamecode/main_a/records_panel.hpp"

#include "gamecode/hook_natives.hpp"
#include "gamecode/main_a/race_clock.hpp"
#include "main_a/float_calls.hpp"
#include "main_a/game_rand.hpp"
#include "main_a/hud_object_calls.hpp"

using namespace gamecode;
using namespace gamecode::main_a;
using ozarur::game_byte;
using ozarur::game_float;
using ozarur::game_half;
using ozarur::game_word;
namespace rp = gamecode::records_panel;
namespace rc = gamecode::race_clock;
namespace ho = gamecode::hud_objects;

namespace {

constexpr uint32_t string_format_routine = 0x8000'3600u;
constexpr uint32_t packed_fields_unpack_routine = 0x8006'002Cu;
constexpr uint32_t packed_fields_to_float_routine = 0x8006'005Cu;

// Race time elapsed; a mark beyond the clock (after a clock restart) is dropped first.
float elapsed(uint8_t* rdram) {
    float clock = game_float(rdram, rc::timer_game_time);
    float& mark = game_float(rdram, rc::race_time_accum);
    if (clock < mark) {
        mark = 0.0f;
        return clock;
    }
    return clock - mark;
}

// string_format(text, format, a, b, c) with the third number on the stack.
void format_time(uint8_t* rdram, GameContext* ctx, uint32_t text, uint32_t format, int32_t a, int32_t b, int32_t c) {
    GameStackFrame frame(ctx, 0x20);
    frame.set_stack_arg(rdram, 4, uint32_t(c));
    set_args(ctx, text, format, uint32_t(a), uint32_t(b));
    call_by_address(rdram, ctx, string_format_routine);
}

// The five rows of one record table row into the name cells and time texts; t is the running
// time that made-up rows add to.
void fill_rows(uint8_t* rdram, GameContext* ctx, uint32_t row, float t) {
    GameStackFrame frame(ctx, 0x30);
    const uint32_t minutes = frame.address(0x18), seconds = frame.address(0x1C), hundredths = frame.address(0x20);
    for (uint32_t e = 0; e < 5; ++e) {
        const uint32_t n = game_byte(rdram, row + e);
        const uint32_t packed = row + rp::row_times + 2 * e;
        const uint32_t text = rp::time_texts + rp::time_text_size * e;
        uint32_t& cell = game_word(rdram, rp::name_cells + 4 * e);
        if (n == rp::no_record) {
            const uint32_t r1 = game_rand_step(rdram);
            const uint32_t r2 = game_rand_step(rdram);
            const int32_t m = int32_t(float(r1) * 53.0f / 32768.0f);
            cell = game_word(rdram, rp::filler_names + 4 * uint32_t(m));
            t += float(r2) / 32768.0f;   // each made-up row up to a second slower than the one above
            const int32_t whole = trunc_to_s32(t);
            const int32_t hundred = trunc_to_s32(t * 100.0f);
            // Constant divisors: the game's zero-divisor traps can never fire here.
            format_time(rdram, ctx, text, rp::made_up_time_format, whole / 60, whole % 60, hundred % 100);
            continue;
        }
        if (n < 20) {
            cell = rp::player_names + 0x2200 * (n / 5) + 0x6C0 * (n % 5);
        } else {
            cell = rp::built_in_names + rp::built_in_name_size * n;
        }
        set_args(ctx, packed);
        call_by_address(rdram, ctx, packed_fields_to_float_routine);
        t = freg(ctx, 0);
        set_args(ctx, packed, minutes, seconds, hundredths);
        call_by_address(rdram, ctx, packed_fields_unpack_routine);
        format_time(rdram, ctx, text, rp::record_time_format, int32_t(game_word(rdram, minutes)),
                    int32_t(game_word(rdram, seconds)), int32_t(game_word(rdram, hundredths)));
    }
}

void build(uint8_t* rdram, GameContext* ctx) {
    int8_t& select = reinterpret_cast<int8_t&>(game_byte(rdram, rp::table_select));
    const uint32_t track = game_byte(rdram, rp::track_number);
    if (game_byte(rdram, rp::panel_rearm) != 0) {   // a new showing
        game_byte(rdram, rp::panel_rearm) = 0;
        game_byte(rdram, rp::showing_byte) = 0;
        game_word(rdram, rp::track_word) = game_word(rdram, rp::track_words + 4 * track);
        game_byte(rdram, rp::panel_expired) = 0;
    } else {                                        // expired: the other table
        select = int8_t(select + 1);
        if (select == 2) {
            select = 0;
        }
    }
    hud_tag_suspend_hook(rdram, ctx);
    game_word(rdram, rp::panel_list) = ho::object_list_create(rdram, ctx, 0, 0, rp::panel_layout, rp::panel_layout_entries);
    hud_tag_resume_hook(rdram, ctx);

    const uint32_t k = int8_t(game_byte(rdram, rp::track_backward)) != 0 ? 12 : 0;
    int32_t row_index = int32_t(track + k);
    if (row_index >= 11) {
        row_index -= 1;
    }
    game_half(rdram, rp::row_index) = uint16_t(row_index);
    const uint32_t row = rp::records_table + rp::row_size * uint32_t(row_index) + rp::table_size * uint32_t(select);

    const float base = game_float(rdram, rp::base_times + 4 * (track + k));
    float t = base;
    if (select != 1) {
        t = float(game_rand_step(rdram)) * 2.0f / 32768.0f + 1.0f + base;
    }
    set_freg(ctx, 20, t);
    records_base_time_hook(rdram, ctx);
    t = freg(ctx, 20);
    fill_rows(rdram, ctx, row, t);

    if (game_byte(rdram, rp::panel_expired) == 0) {
        float remaining = game_float(rdram, rc::race_time_float) - elapsed(rdram);
        game_float(rdram, rp::panel_deadline) = remaining * 0.5f;
    }
    game_byte(rdram, rp::panel_expired) = 0;
    game_float(rdram, rp::panel_fade) = 1.0f;
    game_float(rdram, rp::panel_fade_step) = 0.0f;
}

} // namespace

extern "C" void object_list_build_800606A8(uint8_t* rdram, GameContext* ctx) {
    const bool show = (a_u32(ctx, reg::a0) & 0xFF) != 0;
    const auto saved_f20 = ctx->fpr[20];   // the running time lives there around the hook
    records_enter_hook(rdram, ctx);
    if (game_word(rdram, rp::panel_list) == 0 && show) {
        build(rdram, ctx);
    }

    float& step = game_float(rdram, rp::panel_fade_step);
    float& fade = game_float(rdram, rp::panel_fade);
    step += game_float(rdram, rp::fade_step_growth);
    fade = fade > step ? fade - step : 0.0f;

    const float remaining = game_float(rdram, rc::race_time_float) - elapsed(rdram);
    float& deadline = game_float(rdram, rp::panel_deadline);
    if (deadline > remaining) {
        deadline = -1.0f;
        game_byte(rdram, rp::panel_expired) = 1;
    }

    uint32_t& list = game_word(rdram, rp::panel_list);
    if ((!show || game_byte(rdram, rp::panel_expired) != 0) && list != 0) {
        ho::object_find(rdram, list);
        list = 0;
        if (!show) {
            game_byte(rdram, rp::panel_rearm) = 1;
        }
    }
    records_leave_hook(rdram, ctx);
    ctx->fpr[20] = saved_f20;
}

extern "C" void records_panel_update_80060DE4(uint8_t* rdram, GameContext* ctx) {
    const uint32_t desc = a_u32(ctx, reg::a0);
    if (int32_t(game_word(rdram, rp::game_mode)) == 6) {
        ho::object_variant_set(rdram, desc, game_byte(rdram, rp::hidden_in_mode_6));
    }
    if (game_byte(rdram, rp::panel_wanted) != 0) {
        GameStackFrame frame(ctx, 0x18);
        set_args(ctx, 1);
        object_list_build_800606A8(rdram, ctx);
    }
    set_reg(ctx, reg::v0, 1);
}
