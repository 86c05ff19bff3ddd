// Name entry, the name registry and player ports.
#include "gamecode/main_d/name_entry.hpp"

#include "gamecode/main_d/flow_natives.hpp"
#include "gamecode/main_d/record_tables.hpp"
#include "main_d/flow_helpers.hpp"

using namespace gamecode;
using namespace gamecode::main_d;
using namespace gamecode::main_d::names;
using ozarur::game_byte;
using ozarur::game_float;
using ozarur::game_half;
using ozarur::game_word;

namespace {

constexpr uint32_t name_size = 13;
constexpr uint32_t max_length = 12;
constexpr uint32_t word_count = 21;

// The cursor's move on one of the four directions (only the first one held counts).
int32_t moved_cursor(int32_t c, uint16_t held) {
    if (held & button::up) {
        if (c < 0) return c == space_button ? 46 : c == delete_button ? 49 : 52;
        if (c <= 8) return c <= 2 ? space_button : c <= 5 ? delete_button : end_button;
        return c - 9;
    }
    if (held & button::down) {
        if (c < 0) return c == space_button ? 1 : c == delete_button ? 4 : 7;
        if (c >= 45) return c <= 47 ? space_button : c <= 50 ? delete_button : end_button;
        return c + 9;
    }
    if (held & button::left) {
        if (c < 0) return c == space_button ? end_button : c - 1;
        return c % 9 == 0 ? c + 8 : c - 1;
    }
    if (held & button::right) {
        if (c < 0) return c == end_button ? space_button : c + 1;
        return c % 9 == 8 ? c - 8 : c + 1;
    }
    return c;
}

uint32_t profile_pointer(uint8_t* rdram, uint32_t port) {
    int16_t n = int16_t(game_half(rdram, port_profile_slot + 2 * port));
    if (n == -1) {
        return guest_profiles + profile_size * port;
    }
    if (n == -2) {
        return 0;
    }
    return pak_note_images + pak_note_image_size * uint32_t(n / 5) + profile_size * uint32_t(n % 5) + 64;
}

void port_active_set(uint8_t* rdram, GameContext* ctx, uint32_t port, uint32_t value) {
    call_args(rdram, ctx, routine::port_active_set, port, value);
}

int32_t string_compare(uint8_t* rdram, GameContext* ctx, uint32_t a, uint32_t b) {
    call_args(rdram, ctx, routine::string_compare, a, b);
    return a_s32(ctx, reg::v0);
}

// The registry slot takes the name.
uint32_t take_slot(uint8_t* rdram, GameContext* ctx, uint32_t slot, uint32_t name) {
    call_args(rdram, ctx, routine::string_copy, registry + name_size * slot, name);
    game_half(rdram, ages + 2 * slot) = 0;
    return slot + 20;
}

// Name bytes of positions 0 to 4 of every best-times entry.
template <class F>
void for_each_name_byte(F&& f) {
    for (uint32_t c = 0; c < 2; ++c) {
        for (uint32_t r = 0; r < 22; ++r) {
            for (uint32_t k = 0; k < 5; ++k) {
                f(records::records_table + records::category_stride * c + records::entry_size * r + k);
            }
        }
    }
}

uint32_t register_name(uint8_t* rdram, GameContext* ctx, uint32_t name) {
    for (uint32_t slot = 1; slot < 20; ++slot) {
        game_half(rdram, ages + 2 * slot) += 1;
    }
    for (uint32_t slot = 0; slot < 20; ++slot) {
        if (string_compare(rdram, ctx, registry + name_size * slot, name) == 0) {
            game_half(rdram, ages + 2 * slot) = 0;
            return slot + 20;
        }
    }
    for (uint32_t slot = 1; slot < 20; ++slot) {
        if (game_byte(rdram, registry + name_size * slot) == 0) {
            return take_slot(rdram, ctx, slot, name);
        }
    }
    uint32_t references[20] = {};
    for_each_name_byte([&](uint32_t at) {
        uint8_t id = game_byte(rdram, at);
        if (id != 0xFF && id >= 20 && id < 40) {
            references[id - 20] += 1;
        }
    });
    for (uint32_t slot = 1; slot < 20; ++slot) {
        if (references[slot] == 0) {
            return take_slot(rdram, ctx, slot, name);
        }
    }
    uint32_t oldest = 1;
    for (uint32_t slot = 2; slot < 20; ++slot) {
        if (game_half(rdram, ages + 2 * slot) > game_half(rdram, ages + 2 * oldest)) {
            oldest = slot;
        }
    }
    // Its old records now show the empty name.
    for_each_name_byte([&](uint32_t at) {
        if (game_byte(rdram, at) == oldest + 20) {
            game_byte(rdram, at) = 20;
        }
    });
    return take_slot(rdram, ctx, oldest, name);
}

bool is_letter_or_digit(uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

void finish_name(uint8_t* rdram, GameContext* ctx, uint32_t player) {
    uint32_t buffer = buffers + name_size * player;
    uint32_t length_word = length + 2 * player;
    while (game_half(rdram, length_word) > 0 && game_byte(rdram, buffer + game_half(rdram, length_word) - 1) == ' ') {
        game_half(rdram, length_word) -= 1;
        game_byte(rdram, buffer + game_half(rdram, length_word)) = 0;
    }
    // The word list is game data: a copy on the stack, up to its first empty word.
    GameStackFrame frame(ctx, 0x78);
    uint32_t list = frame.address(0x18);
    for (uint32_t i = 0; i < word_count; ++i) {
        game_word(rdram, list + 4 * i) = game_word(rdram, word_list + 4 * i);
    }
    for (uint32_t i = 0; i < word_count; ++i) {
        uint32_t word = game_word(rdram, list + 4 * i);
        if (game_byte(rdram, word) == 0) {
            break;
        }
        call_args(rdram, ctx, routine::name_word_filter, word, buffer);
    }
    game_byte(rdram, done + player) = 1;
    uint64_t s5 = ctx->gpr[reg::s5];
    set_reg(ctx, reg::s5, buffer);
    call_by_address(rdram, ctx, routine::record_name_register);
    ctx->gpr[reg::s5] = s5;
    uint32_t id = v0_u32(ctx);
    uint32_t port = game_byte(rdram, setup_of(player) + 1);
    game_half(rdram, port_name_ids + 2 * port) = uint16_t(id);
    game_byte(rdram, player_name_ids + player) = uint8_t(id);
}

void enter_character(uint8_t* rdram, uint32_t player, int32_t c) {
    uint32_t buffer = buffers + name_size * player;
    uint32_t n = game_half(rdram, length + 2 * player);
    if (n >= max_length) {
        return;
    }
    uint8_t character;
    if (c == space_button) {
        if (n < 1) {
            return;  // no leading space
        }
        character = ' ';
    } else {
        character = game_byte(rdram, game_word(rdram, grid_table) + uint32_t(c));
    }
    game_byte(rdram, buffer + n) = character;
    game_half(rdram, length + 2 * player) = uint16_t(n + 1);
    game_byte(rdram, buffer + n + 1) = 0;
    if (n + 1 == max_length) {
        game_half(rdram, cursor + 2 * player) = uint16_t(end_button);
    }
}

void delete_character(uint8_t* rdram, uint32_t player) {
    uint32_t n = game_half(rdram, length + 2 * player);
    if (n > 0) {
        game_half(rdram, length + 2 * player) = uint16_t(n - 1);
        game_byte(rdram, buffers + name_size * player + n - 1) = 0;
    }
}

void name_entry(uint8_t* rdram, GameContext* ctx, uint32_t player) {
    uint32_t setup = setup_of(player);
    if (game_byte(rdram, entry_active) == 0) {
        // The records panel is up: A or START (or its timer) closes it.
        if ((game_half(rdram, setup + 2) & (button::a | button::start)) != 0 || state_timer_remaining(rdram) <= 0.5f) {
            game_float(rdram, race_time_float) = 0.0f;
            game_float(rdram, race_time_accum) = game_float(rdram, timer_game_time);
            if (game_byte(rdram, ports_reassigned) == 0) {
                call_args(rdram, ctx, routine::player_ports_assign);
                game_byte(rdram, ports_reassigned) = uint8_t(v0_u32(ctx));
            }
        }
        return;
    }
    if (game_byte(rdram, done + player) != 0) {
        return;
    }
    uint32_t cursor_word = cursor + 2 * player;
    int32_t c = moved_cursor(int16_t(game_half(rdram, cursor_word)), game_half(rdram, setup + 4));
    game_half(rdram, cursor_word) = uint16_t(c);

    uint16_t pressed = game_half(rdram, setup + 2);
    bool timed_out = state_timer_remaining(rdram) <= 0.5f;
    if ((pressed & (button::a | button::start)) == 0 && !timed_out) {
        if ((pressed & button::b) != 0) {
            delete_character(rdram, player);
        }
        return;
    }
    if ((pressed & button::start) != 0 || timed_out) {
        game_half(rdram, cursor_word) = uint16_t(end_button);
    }
    c = int16_t(game_half(rdram, cursor_word));
    if (c == delete_button) {
        delete_character(rdram, player);
    } else if (c == end_button) {
        finish_name(rdram, ctx, player);
    } else {
        enter_character(rdram, player, c);
    }
}

// One attempt to match the word at name position `start`; the position after the last
// matched character, 0 when the attempt fails, or -1 when it ran into the end of the name.
int64_t match_at(uint8_t* rdram, uint32_t word, uint32_t start) {
    uint32_t w = word, n = start;
    bool first = true;
    for (;;) {
        uint8_t wc = game_byte(rdram, w);
        if (wc == ' ') {
            ++w;
            continue;
        }
        if (wc == 0) {
            return int64_t(n);
        }
        uint8_t nc = game_byte(rdram, n);
        if (nc == 0) {
            return -1;
        }
        if (nc == wc) {
            // A run of one character counts as one, in the name and in the word.
            while (game_byte(rdram, n) == wc) ++n;
            while (game_byte(rdram, w) == wc) ++w;
            first = false;
            game_half(rdram, filter_counter) += 1;
            continue;
        }
        if (!first && !is_letter_or_digit(nc)) {
            ++n;
            continue;
        }
        return 0;
    }
}

uint32_t word_filter(uint8_t* rdram, uint32_t word, uint32_t name) {
    game_word(rdram, filter_word_start) = word;
    for (uint32_t i = name; game_byte(rdram, i) != 0; ++i) {
        if (game_byte(rdram, i) != game_byte(rdram, word)) {
            continue;
        }
        game_word(rdram, filter_match_start) = i;
        game_half(rdram, filter_counter) = 0;
        int64_t end = match_at(rdram, word, i);
        if (end < 0) {
            return 0;  // a word cut off by the end of the name is no match
        }
        if (end > 0) {
            for (uint32_t p = i; p < uint32_t(end); ++p) {
                game_byte(rdram, p) = '!';
            }
            word_filter(rdram, word, uint32_t(end));
            return 1;
        }
    }
    return 0;
}

} // namespace

extern "C" void name_entry_step_800A6E60(uint8_t* rdram, GameContext* ctx) {
    GameStackFrame frame(ctx, 0x30);
    name_entry(rdram, ctx, a_u32(ctx, reg::s7));
}

extern "C" void name_word_filter_800A6978(uint8_t* rdram, GameContext* ctx) {
    set_reg(ctx, reg::v0, word_filter(rdram, a_u32(ctx, reg::a0), a_u32(ctx, reg::a1)));
}

extern "C" void record_name_register_800A663C(uint8_t* rdram, GameContext* ctx) {
    GameStackFrame frame(ctx, 0x28);
    uint32_t id = register_name(rdram, ctx, a_u32(ctx, reg::s5));
    set_reg(ctx, reg::v0, id);
}

extern "C" void player_ports_assign_800A6B58(uint8_t* rdram, GameContext* ctx) {
    GameStackFrame frame(ctx, 0x28);
    if (game_byte(rdram, continue_players) != 0) {
        uint16_t count = uint16_t(game_word(rdram, saved_player_count));
        game_half(rdram, player_count) = count;
        game_half(rdram, view_count) = count;
        port_active_set(rdram, ctx, 0xFFFFFFFF, 0);
        for (uint32_t i = 0; int32_t(i) < int16_t(count); ++i) {
            uint32_t port = game_byte(rdram, saved_player_ports + i);
            game_byte(rdram, setup_of(i) + 1) = uint8_t(port);
            port_active_set(rdram, ctx, port, 1);
            game_word(rdram, setup_of(i) + 0x24) = profile_pointer(rdram, port);
        }
        set_reg(ctx, reg::v0, 1);
        return;
    }
    if ((game_half(rdram, pad_pressed_any) & button::start) == 0 || game_word(rdram, next_screen) == 14) {
        set_reg(ctx, reg::v0, 0);
        return;
    }
    uint32_t port = 4;
    for (uint32_t p = 0; p < 4; ++p) {
        if ((game_half(rdram, pad_pressed + 2 * p) & button::start) != 0) {
            port = p;
            break;
        }
    }
    if (port < 4) {
        // The native may carry the press over to the first port with a device.
        uint64_t s0 = ctx->gpr[reg::s0], s1 = ctx->gpr[reg::s1];
        set_reg(ctx, reg::s0, port);
        set_reg(ctx, reg::s1, 2 * port);
        players4_start_on_port(rdram, ctx);
        port = a_u32(ctx, reg::s0);
        ctx->gpr[reg::s0] = s0;
        ctx->gpr[reg::s1] = s1;
        game_byte(rdram, setup_of(0) + 1) = uint8_t(port);
        game_byte(rdram, setup_of(1) + 1) = 5;
        port_active_set(rdram, ctx, 0xFFFFFFFF, 0);
        port_active_set(rdram, ctx, port, 1);
        game_word(rdram, setup_of(0) + 0x24) = profile_pointer(rdram, port);
        if (game_byte(rdram, saved_player_ports) != port) {
            game_byte(rdram, saved_player_ports) = uint8_t(port);
        }
    }
    set_reg(ctx, reg::v0, 1);
}

extern "C" void empty_routine_a_800A6B50(uint8_t*, GameContext*) {}
