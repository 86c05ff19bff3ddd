// Modal message boxes about the Controller Pak and the Rumble Pak: the box record, one frame of
// a box by its kind (input, then drawing), the two input handlers, the drawing of the title,
// message and choices, the box kind of a pak error, and the menu button sounds.
#include "main_c/save_data_internal.hpp"

using namespace gamecode;
using namespace gamecode::save_data;
using namespace gamecode::save_data::detail;
using ozarur::game_byte;
using ozarur::game_half;
using ozarur::game_word;

namespace {

constexpr uint32_t font_select_routine = 0x8008'8C24u;
constexpr uint32_t text_style_set_routine = 0x8007'37E4u;
constexpr uint32_t text_measure_routine = 0x8007'32ACu;
constexpr uint32_t text_draw_routine = 0x8007'34E0u;
constexpr uint32_t string_format_routine = 0x8000'3600u;
constexpr uint32_t text_copy_routine = 0x8009'5F98u;
constexpr uint32_t text_concat_routine = 0x8009'5DF0u;
constexpr uint32_t text_align_set_routine = 0x8009'50BCu;
constexpr uint32_t text_block_draw_routine = 0x8009'53F0u;
constexpr uint32_t players_update_routine = 0x8008'0788u;
constexpr uint32_t text_set_index = 0x800C'4618u;
constexpr uint32_t choice_pairs = 0x800C'4B5Cu;   // 8 bytes a pair: first, second
constexpr uint32_t message_buffer_size = 0x108;

// Message parts by their offset from the first part's word, named by the kinds that show them.
enum Part : uint32_t {
    k1_intro = 0x00, ack_tail = 0x04, question_yes_no = 0x08, question_text = 0x0C, k3_rumble = 0x10,
    k3_plain = 0x28, k3_tail = 0x2C, k4_intro = 0x30, k4_k7_tail = 0x34, k5_text = 0x38, k6_intro = 0x3C,
    k6_tail = 0x40, k7_intro = 0x44, k8_intro = 0x48, k8_tail = 0x4C, k9_start_only = 0x50, k9_text = 0x54,
};

struct Box {
    uint32_t record;
    int32_t x, y, w, h;
};

Box box_at(uint8_t* rdram, uint32_t i) {
    const uint32_t r = boxes + box_size * i;
    return {r, s16_at(rdram, r + box::x), s16_at(rdram, r + box::y), s16_at(rdram, r + box::width),
            s16_at(rdram, r + box::height)};
}

bool second_text_set(uint8_t* rdram) { return game_word(rdram, text_set_index) == 1; }
uint32_t part(uint8_t* rdram, Part p) { return game_word(rdram, message_parts + p + 4 * game_word(rdram, text_set_index)); }
uint32_t pair_label(uint8_t* rdram, uint32_t pair, uint32_t k) {
    return game_word(rdram, pair + 4 * k + 8 * game_word(rdram, text_set_index));
}
uint32_t joiner(uint32_t k) { return joining_strings + 4 * k; }

void font(uint8_t* rdram, GameContext* ctx, uint32_t f) { call_args(rdram, ctx, font_select_routine, f); }
void style(uint8_t* rdram, GameContext* ctx, uint32_t s) { call_args(rdram, ctx, text_style_set_routine, s); }
void align(uint8_t* rdram, GameContext* ctx, uint32_t h, uint32_t v) { call_args(rdram, ctx, text_align_set_routine, h, v); }
void sound(uint8_t* rdram, GameContext* ctx, uint32_t id) { call_args(rdram, ctx, sound_effect_play_routine, id); }
void menu_font(uint8_t* rdram, GameContext* ctx) { font(rdram, ctx, second_text_set(rdram) ? 6 : 8); }
void heading_font(uint8_t* rdram, GameContext* ctx) { font(rdram, ctx, second_text_set(rdram) ? 7 : 8); }

int32_t measure(uint8_t* rdram, GameContext* ctx, uint32_t text) {
    call_args(rdram, ctx, text_measure_routine, text, uint32_t(-1));
    return a_s32(ctx, reg::v0);
}
void draw(uint8_t* rdram, GameContext* ctx, int32_t x, int32_t y, uint32_t text) {
    call_args(rdram, ctx, text_draw_routine, uint32_t(x), uint32_t(y), text);
}

void block_draw(uint8_t* rdram, GameContext* ctx, int32_t x, int32_t y, int32_t wrap, int32_t height, uint32_t text) {
    GameStackFrame frame(ctx, 0x20);
    frame.set_stack_arg(rdram, 4, uint32_t(-1));
    frame.set_stack_arg(rdram, 5, 0);
    frame.set_stack_arg(rdram, 6, text);
    call_args(rdram, ctx, text_block_draw_routine, uint32_t(int16_t(x)), uint32_t(int16_t(y)), uint32_t(int16_t(wrap)),
              uint32_t(int16_t(height)));
}

// A message as a block centred in the box above `margin` pixels left for the choices.
void message_block(uint8_t* rdram, GameContext* ctx, const Box& b, int32_t margin, uint32_t text) {
    align(rdram, ctx, 1, 1);
    block_draw(rdram, ctx, b.x + b.w / 2, b.y + (b.h - margin) / 2 + 20, b.w, b.h - margin, text);
    align(rdram, ctx, 0, 3);
}

// Two parts joined by a short string, in `buffer`.
uint32_t compose(uint8_t* rdram, GameContext* ctx, uint32_t buffer, uint32_t first, uint32_t join, uint32_t second) {
    call_args(rdram, ctx, text_copy_routine, buffer, first);
    if (join != 0) call_args(rdram, ctx, text_concat_routine, buffer, join);
    call_args(rdram, ctx, text_concat_routine, buffer, second);
    return buffer;
}

// The chosen label in style 20 and font 9, one pixel higher; the other in style 1 and font 8.
void label_font(uint8_t* rdram, GameContext* ctx, bool chosen) {
    style(rdram, ctx, chosen ? 20 : 1);
    font(rdram, ctx, second_text_set(rdram) ? 6 : (chosen ? 9 : 8));
}

void title_draw(uint8_t* rdram, GameContext* ctx, uint32_t i) {
    const Box b = box_at(rdram, i);
    GameStackFrame frame(ctx, 0x48);
    const uint32_t title = frame.address(0x18);
    heading_font(rdram, ctx);
    style(rdram, ctx, 1);
    call_args(rdram, ctx, string_format_routine, title, title_format, game_byte(rdram, b.record + box::player) + 1u);
    draw(rdram, ctx, b.x + b.w / 2 - measure(rdram, ctx, title) / 2, b.y, title);
}

void text_box_draw(uint8_t* rdram, GameContext* ctx, uint32_t i, uint32_t message) {
    const Box b = box_at(rdram, i);
    heading_font(rdram, ctx);
    style(rdram, ctx, 1);
    align(rdram, ctx, 1, 1);
    block_draw(rdram, ctx, b.x + b.w / 2, b.y + b.h / 2, b.w, b.h, message);
    align(rdram, ctx, 0, 3);
    menu_font(rdram, ctx);
}

void choice_draw(uint8_t* rdram, GameContext* ctx, uint32_t i, uint32_t message, uint32_t answer, uint32_t second,
                 uint32_t first) {
    const Box b = box_at(rdram, i);
    if (second_text_set(rdram)) font(rdram, ctx, 7);
    style(rdram, ctx, 1);
    message_block(rdram, ctx, b, 40, message);
    menu_font(rdram, ctx);
    const int32_t w1 = measure(rdram, ctx, first), w2 = measure(rdram, ctx, second);
    const int32_t gap = (b.w - w1 - w2) / 3;
    const int32_t line = b.y + b.h - 10;
    const struct {
        uint32_t text;
        int32_t centre;
        uint32_t answer;
    } labels[2] = {{second, b.x + gap + w2 / 2, 0}, {first, b.x + 2 * gap + w2 + w1 / 2, 1}};
    for (const auto& label : labels) {
        const bool chosen = (answer & 0xFF) == label.answer;
        label_font(rdram, ctx, chosen);
        draw(rdram, ctx, label.centre - measure(rdram, ctx, label.text) / 2, line - (chosen ? 1 : 0), label.text);
    }
}

bool asks_yes_no(uint8_t* rdram, int32_t mode) {
    const uint32_t screen = game_word(rdram, front_end_screen);
    return mode != 0 || (screen != 1 && screen != 13);
}

void question_draw(uint8_t* rdram, GameContext* ctx, uint32_t i, int32_t mode) {
    const Box b = box_at(rdram, i);
    const bool yes_no = asks_yes_no(rdram, mode);
    GameStackFrame frame(ctx, 0x128);
    title_draw(rdram, ctx, i);
    heading_font(rdram, ctx);
    style(rdram, ctx, 1);
    const uint32_t text = compose(rdram, ctx, frame.address(0x18), part(rdram, question_text), 0,
                                  part(rdram, yes_no ? question_yes_no : ack_tail));
    message_block(rdram, ctx, b, yes_no ? 40 : 20, text);
    if (yes_no) {
        const uint32_t answer = game_byte(rdram, b.record + box::answer);
        const int32_t centre = b.x + b.w / 2, line = b.y + b.h - 10;
        const uint32_t second = pair_label(rdram, choice_pairs + 8, 1), first = pair_label(rdram, choice_pairs + 8, 0);
        label_font(rdram, ctx, answer == 0);
        draw(rdram, ctx, centre - 15 - measure(rdram, ctx, second), line - (answer == 0 ? 1 : 0), second);
        label_font(rdram, ctx, answer == 1);
        draw(rdram, ctx, centre + 15, line - (answer == 1 ? 1 : 0), first);
    }
    menu_font(rdram, ctx);
}

void button_sound(uint8_t* rdram, GameContext* ctx, uint32_t buttons) {
    if (buttons & button::b) {
        sound(rdram, ctx, 50);
    } else if (buttons & button::start) {
        sound(rdram, ctx, 80);
    } else if (buttons & button::a) {
        sound(rdram, ctx, 49);
    }
}

void yes_no_input(uint8_t* rdram, GameContext* ctx, uint32_t i) {
    const uint32_t r = boxes + box_size * i;
    const uint32_t pressed = game_half(rdram, r + box::pressed);
    if (pressed & (button::left | button::right)) {
        sound(rdram, ctx, 73);
        game_byte(rdram, r + box::answer) = game_byte(rdram, r + box::answer) == 0;
    }
    if (pressed & button::a) {
        sound(rdram, ctx, 49);
        game_byte(rdram, r + box::done) = 1;
    } else if (pressed & (button::b | button::start)) {
        button_sound(rdram, ctx, pressed);
        game_byte(rdram, r + box::answer) = 0;
        game_byte(rdram, r + box::done) = 1;
    }
}

void ok_input(uint8_t* rdram, GameContext* ctx, uint32_t i) {
    const uint32_t r = boxes + box_size * i;
    const uint32_t pressed = game_half(rdram, r + box::pressed);
    if (pressed & button::a) {
        sound(rdram, ctx, 50);
    } else if (pressed & (button::b | button::start)) {
        button_sound(rdram, ctx, pressed);
    } else {
        return;
    }
    game_byte(rdram, r + box::answer) = 0;
    game_byte(rdram, r + box::done) = 1;
}

void read_buttons(uint8_t* rdram, uint32_t r) {
    const int32_t c = s8_at(rdram, r + box::controller);
    const uint32_t sources[3] = {c >= 0 ? pressed_buttons + 2 * c : pressed_any, c >= 0 ? held_buttons + 2 * c : held_any,
                                 c >= 0 ? repeat_buttons + 2 * c : repeat_any};
    for (uint32_t k = 0; k < 3; ++k) game_half(rdram, r + box::pressed + 2 * k) = game_half(rdram, sources[k]);
}

void step(uint8_t* rdram, GameContext* ctx, uint32_t i) {
    const uint32_t r = boxes + box_size * i;
    GameStackFrame frame(ctx, 0x128);
    const uint32_t buffer = frame.address(0x18);
    menu_font(rdram, ctx);
    style(rdram, ctx, 1);
    const int32_t mode = int32_t(game_word(rdram, game_mode));
    const uint32_t kind = game_byte(rdram, r + box::kind);
    switch (kind) {
    case 2:
        if (asks_yes_no(rdram, mode)) {
            yes_no_input(rdram, ctx, i);
        } else {
            ok_input(rdram, ctx, i);
        }
        question_draw(rdram, ctx, i, mode);
        break;
    case 4:
    case 7:
        ok_input(rdram, ctx, i);
        title_draw(rdram, ctx, i);
        text_box_draw(rdram, ctx, i,
                      compose(rdram, ctx, buffer, part(rdram, kind == 4 ? k4_intro : k7_intro), joiner(kind == 4 ? 2 : 4),
                              part(rdram, k4_k7_tail)));
        break;
    case 9:
        if (game_byte(rdram, first_init_pass) != 0) {
            if (game_half(rdram, r + box::pressed) & button::start) {
                sound(rdram, ctx, 49);
                game_byte(rdram, r + box::answer) = 0;
                game_byte(rdram, r + box::done) = 1;
            }
            title_draw(rdram, ctx, i);
            text_box_draw(rdram, ctx, i, part(rdram, k9_start_only));
            break;
        }
        [[fallthrough]];
    case 3:
    case 5:
    case 6:
    case 8: {
        // The message (two parts joined, or one) over the pair of choices.
        static constexpr struct {
            Part intro;
            int32_t join;  // -1: a single part
            Part tail;
            uint32_t pair;
        } choices[7] = {{k3_plain, 1, k3_tail, 8}, {k1_intro, -1, k1_intro, 0}, {k5_text, -1, k5_text, 16},
                        {k6_intro, 3, k6_tail, 0}, {k1_intro, -1, k1_intro, 0}, {k8_intro, 5, k8_tail, 24},
                        {k9_text, -1, k9_text, 32}};
        const auto& c = choices[kind - 3];
        yes_no_input(rdram, ctx, i);
        title_draw(rdram, ctx, i);
        uint32_t message = part(rdram, c.intro);
        if (c.join >= 0) {
            const Part intro = kind == 3 && game_byte(rdram, r + box::rumble) != 0 ? k3_rumble : c.intro;
            message = compose(rdram, ctx, buffer, part(rdram, intro), joiner(uint32_t(c.join)), part(rdram, c.tail));
        }
        choice_draw(rdram, ctx, i, message, game_byte(rdram, r + box::answer), pair_label(rdram, choice_pairs + c.pair, 1),
                    pair_label(rdram, choice_pairs + c.pair, 0));
        break;
    }
    default:  // 1 and any kind past the table
        yes_no_input(rdram, ctx, i);
        title_draw(rdram, ctx, i);
        message_block(rdram, ctx, box_at(rdram, i), 20,
                      compose(rdram, ctx, buffer, part(rdram, k1_intro), joiner(0), part(rdram, ack_tail)));
        break;
    }
}

uint32_t error_box_kind(uint8_t* rdram, uint32_t player, bool clear) {
    const int32_t e = pak_error(rdram, player);
    if (e == 0) {
        return 0;
    }
    if (clear) {
        set_pak_error(rdram, player, 0);
    }
    switch (e) {
    case 1:
    case 2:
    case 6:
        return uint32_t(e + 1);
    case 3:
        return game_word(rdram, game_mode) == 0 && game_word(rdram, front_end_screen) == 1 ? 4 : 5;
    case 7:
    case 8:
        return 6;
    case 10:
        return 9;
    case -1:
        return 8;
    default:
        return 5;
    }
}

} // namespace

namespace gamecode::save_data::detail {

uint32_t pak_error_box(uint8_t* rdram, GameContext* ctx, uint32_t player) {
    GameStackFrame frame(ctx, 0x28);
    const uint32_t done = frame.address(0x20), answer = frame.address(0x21);
    game_byte(rdram, done) = 0;
    game_byte(rdram, answer) = 0;
    const uint32_t depth = game_word(rdram, message_box_depth) + 1;
    game_word(rdram, message_box_depth) = depth;
    frame.set_stack_arg(rdram, 4, 32);
    frame.set_stack_arg(rdram, 5, 30);
    frame.set_stack_arg(rdram, 6, 256);
    frame.set_stack_arg(rdram, 7, 180);
    call_args(rdram, ctx, 0x8009'6BE0u, depth, uint32_t(-1), player, error_box_kind(rdram, player, false));
    while (game_byte(rdram, done) == 0) {
        call_by_address(rdram, ctx, frame_handoff_sync_routine);
        call_args(rdram, ctx, 0x8009'6490u, depth, done, answer);
    }
    game_word(rdram, message_box_depth) = game_word(rdram, message_box_depth) - 1;
    return game_byte(rdram, answer);
}

} // namespace gamecode::save_data::detail

extern "C" void message_box_open_80096BE0(uint8_t* rdram, GameContext* ctx) {
    const uint32_t r = boxes + box_size * a_u32(ctx, reg::a0);
    const uint32_t player = a_u32(ctx, reg::a2) & 0xFF, kind = a_u32(ctx, reg::a3) & 0xFF;
    const uint32_t sp = a_u32(ctx, reg::sp);
    game_byte(rdram, r + box::done) = 0;
    game_byte(rdram, r + box::answer) = uint8_t(game_word(rdram, box_initial_answers + 4 * kind));
    game_byte(rdram, r + box::player) = uint8_t(player);
    game_byte(rdram, r + box::controller) = uint8_t(a_u32(ctx, reg::a1));
    game_byte(rdram, r + box::rumble) = game_byte(rdram, rumble_present + player);
    game_byte(rdram, r + box::kind) = uint8_t(kind);
    for (uint32_t k = 0; k < 4; ++k) game_half(rdram, r + box::x + 2 * k) = uint16_t(game_word(rdram, sp + 16 + 4 * k));
}

extern "C" void message_box_step_80096490(uint8_t* rdram, GameContext* ctx) {
    const uint32_t i = a_u32(ctx, reg::a0), done = a_u32(ctx, reg::a1), answer = a_u32(ctx, reg::a2);
    const uint32_t r = boxes + box_size * i;
    if (game_byte(rdram, r + box::kind) == 0) {
        set_reg(ctx, reg::v0, 0);
        return;
    }
    read_buttons(rdram, r);
    {
        GameStackFrame frame(ctx, 0x20);
        step(rdram, ctx, i);
        game_byte(rdram, done) = game_byte(rdram, r + box::done);
        if (game_byte(rdram, done) != 0) {
            game_byte(rdram, r + box::kind) = 0;
            game_byte(rdram, answer) = game_byte(rdram, r + box::answer);
            call_by_address(rdram, ctx, players_update_routine);
        }
    }
    set_reg(ctx, reg::v0, 1);
}

extern "C" void pak_error_message_id_80096C50(uint8_t* rdram, GameContext* ctx) {
    set_reg(ctx, reg::v0, error_box_kind(rdram, a_u32(ctx, reg::a0) & 0xFF, a_u32(ctx, reg::a1) != 0));
}

extern "C" void message_box_yes_no_input_80095D3C(uint8_t* rdram, GameContext* ctx) {
    GameStackFrame frame(ctx, 0x18);
    yes_no_input(rdram, ctx, a_u32(ctx, reg::a0));
}

extern "C" void message_box_ok_input_80096054(uint8_t* rdram, GameContext* ctx) {
    GameStackFrame frame(ctx, 0x18);
    ok_input(rdram, ctx, a_u32(ctx, reg::a0));
}

extern "C" void menu_button_sound_play_80095CD8(uint8_t* rdram, GameContext* ctx) {
    GameStackFrame frame(ctx, 0x18);
    button_sound(rdram, ctx, a_u32(ctx, reg::a0));
}

extern "C" void message_box_title_draw_80095C08(uint8_t* rdram, GameContext* ctx) {
    title_draw(rdram, ctx, a_u32(ctx, reg::s1));
}

extern "C" void message_box_text_draw_80095B10(uint8_t* rdram, GameContext* ctx) {
    GameStackFrame frame(ctx, 0x20);
    text_box_draw(rdram, ctx, a_u32(ctx, reg::s2), a_u32(ctx, reg::s3));
}

extern "C" void message_box_question_draw_8009611C(uint8_t* rdram, GameContext* ctx) {
    question_draw(rdram, ctx, a_u32(ctx, reg::s5), a_s32(ctx, reg::t0));
}

extern "C" void message_box_choice_draw_80095844(uint8_t* rdram, GameContext* ctx) {
    const uint32_t first = game_word(rdram, a_u32(ctx, reg::sp) + 8);
    GameStackFrame frame(ctx, 0x28);
    choice_draw(rdram, ctx, a_u32(ctx, reg::s3), a_u32(ctx, reg::s4), a_u32(ctx, reg::s5), a_u32(ctx, reg::s6), first);
}

#define EMPTY_ROUTINE(name) \
    extern "C" void name(uint8_t*, GameContext*) {}
EMPTY_ROUTINE(empty_routine_80095CD0)
EMPTY_ROUTINE(empty_routine_80095DE8)
EMPTY_ROUTINE(empty_routine_8009603C)
EMPTY_ROUTINE(empty_routine_80096044)
EMPTY_ROUTINE(empty_routine_8009604C)
EMPTY_ROUTINE(empty_routine_800960D4)
EMPTY_ROUTINE(empty_routine_800960DC)
EMPTY_ROUTINE(empty_routine_800960E4)
EMPTY_ROUTINE(empty_routine_800960EC)
EMPTY_ROUTINE(empty_routine_800960F4)
EMPTY_ROUTINE(empty_routine_800960FC)
EMPTY_ROUTINE(empty_routine_80096104)
EMPTY_ROUTINE(empty_routine_8009610C)
EMPTY_ROUTINE(empty_routine_80096114)
EMPTY_ROUTINE(empty_routine_80096478)
EMPTY_ROUTINE(empty_routine_80096480)
EMPTY_ROUTINE(empty_routine_80096488)
#undef EMPTY_ROUTINE
