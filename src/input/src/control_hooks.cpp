// The Controller Setup screen as the binding editor, the race loop's control hook and the wings
// button query.
#include "vessik/input/control_hooks.hpp"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "ozarur/game_memory.hpp"
#include "vessik/content/rompellix.hpp"
#include "vessik/input/button_glyphs.hpp"
#include "vessik/input/ports.hpp"
#include "vessik/online/race_players.hpp"
#include "vessik/race/input_queries.hpp"
#include "vessik/tracks/track_content.hpp"
#include "zarnik/game_heap.hpp"
#include "zarnik/sections.hpp"

using ozarur::game_byte;
using ozarur::game_half;
using ozarur::game_word;
using ozarur::GameContext;
namespace reg = ozarur::reg;

namespace vessik::input {

namespace {

// Game memory.
constexpr uint32_t button_layouts = 0x80125A70;
constexpr uint8_t fixed_layout[9] = {0, 1, 10, 7, 8, 3, 2, 6, 5};
constexpr uint32_t player_records = 0x800C2140;
constexpr uint32_t cursor_rows = 0x800D5438;
constexpr uint32_t screen_state = 0x800D5658;
constexpr uint32_t screen_state_half = 0x800D5668;
constexpr uint32_t game_state_word = 0x8010C0D0;
constexpr uint32_t pause_byte = 0x8002305C;
constexpr uint32_t menu_screen = 0x80023064;
constexpr uint32_t menu_depth = 0x80023066;
constexpr uint32_t menu_history = 0x80023068;
constexpr uint32_t screen_transition = 0x800E7BB4;
constexpr uint32_t game_names = 0x800C4B08;
constexpr uint32_t text_set_word = 0x800C4618;
constexpr uint32_t object_descriptor = 0x800C1770;

// Game routines.
constexpr uint32_t sound_effect_play = 0x80064908;
constexpr uint32_t text_measure = 0x800732AC;
constexpr uint32_t text_draw = 0x800734E0;
constexpr uint32_t text_style_set = 0x800737E4;
constexpr uint32_t font_select = 0x80088C24;
constexpr uint32_t player_race_reset = 0x80093E08;

constexpr int32_t style_normal = 1;
constexpr int32_t style_highlight = 20;
constexpr int32_t column_x[2] = {104, 246};
constexpr int32_t button_row_centre[2] = {89, 231};

namespace sound {
constexpr uint32_t capture = 0x31, cancel = 0x32, up = 0x3B, down = 0x44, choice = 0x49, save = 0x50, reset = 0x66;
}

enum Text { look_back, wings, fire, drop, save, reset, cancel, press, left, right, dash, text_count };
constexpr const char* text_values[text_count] = {"LOOK BACK", "WINGS", "FIRE", "DROP", "SAVE", "RESET",
                                                 "CANCEL",    "PRESS", "LEFT", "RIGHT", "--"};

struct HookState {
    std::vector<Action> rows;
    uint32_t texts[text_count] = {};
    uint32_t name_table = 0;
    uint32_t object_list = 0;
    int32_t choice[2] = {0, 0};
    std::atomic<uint32_t> exit_flag{0};
};

HookState& hooks() {
    static HookState* state = new HookState();
    return *state;
}

void set_reg(GameContext* context, int r, int32_t value) { ozarur::set_gpr32(*context, r, uint32_t(value)); }

bool in_race(uint8_t* rdram) { return game_word(rdram, game_state_word) != 0; }

int32_t row_count() { return hooks().rows.empty() ? 9 : int32_t(hooks().rows.size()); }

struct Layout {
    int32_t n;
    int32_t avail;
    int32_t spacing;
    int32_t top;
};

Layout layout(uint8_t* rdram) {
    bool race = in_race(rdram);
    Layout l{row_count(), race ? 185 : 158, 0, 0};
    int32_t base = race ? 205 : 158;
    l.spacing = std::min(l.avail / l.n, 17);
    l.top = (base - l.n * l.spacing) / 2 + (race ? 22 : 46);
    return l;
}

// In a race with the third and fourth players shown, the columns are players 3 and 4.
bool later_players(uint8_t* rdram) { return in_race(rdram) && vessik::controls_state_get() >= 2; }
uint32_t column_player(uint8_t* rdram, int column) { return uint32_t(column + (later_players(rdram) ? 2 : 0)); }
uint32_t record_of(uint32_t player) { return player_records + 40 * player; }

void call_game(uint8_t* rdram, GameContext* context, uint32_t routine, uint32_t a0, uint32_t a1 = 0, uint32_t a2 = 0,
               uint32_t* v0 = nullptr) {
    ozarur::SavedContext saved(*context);
    ozarur::set_gpr32(*context, reg::a0, a0);
    ozarur::set_gpr32(*context, reg::a1, a1);
    ozarur::set_gpr32(*context, reg::a2, a2);
    zarnik::find_function_by_vram(routine)(rdram, context);
    if (v0 != nullptr) *v0 = uint32_t(context->gpr[reg::v0]);
}

void play(uint8_t* rdram, GameContext* context, uint32_t id) { call_game(rdram, context, sound_effect_play, id); }

uint32_t place_text(uint8_t* rdram, const char* text, uint32_t size) {
    uint32_t address = zarnik::game_heap_alloc_address(rdram, size);
    for (std::size_t i = 0; i <= std::strlen(text); i++) game_byte(rdram, address + uint32_t(i)) = uint8_t(text[i]);
    return address;
}

void write_fixed_layout(uint8_t* rdram) {
    for (uint32_t player = 0; player < 4; player++) {
        for (uint32_t i = 0; i < 9; i++) game_byte(rdram, button_layouts + 9 * player + i) = fixed_layout[i];
    }
}

// The names of the rows, from the game's names of the text set in use. (The game reads the
// table at its address + 36 x text set; the hook hands it the address less that.)
void fill_name_table(uint8_t* rdram) {
    HookState& h = hooks();
    uint32_t text_set = game_word(rdram, text_set_word);
    for (std::size_t i = 0; i < h.rows.size() && i <= 12; i++) {
        uint32_t action = uint32_t(h.rows[i]);
        uint32_t name = 0;
        switch (h.rows[i]) {
        case Action::wings: name = h.texts[wings]; break;
        case Action::fire: name = h.texts[fire]; break;
        case Action::drop_weapon: name = h.texts[drop]; break;
        case Action::look_back: name = h.texts[look_back]; break;
        default: name = game_word(rdram, game_names + 36 * text_set + 4 * action); break;
        }
        game_word(rdram, h.name_table + 4 * uint32_t(i)) = name;
    }
}

Action row_action(size_t row) {
    const std::vector<Action>& rows = hooks().rows;
    return row < rows.size() ? rows[row] : Action(std::min<size_t>(row, 8));
}

void draw_text(uint8_t* rdram, GameContext* context, int32_t style, int32_t x, int32_t y, uint32_t text) {
    call_game(rdram, context, text_style_set, uint32_t(style));
    call_game(rdram, context, text_draw, uint32_t(x), uint32_t(y), text);
}

void draw_column(uint8_t* rdram, GameContext* context, GlyphBatch& batch, int column, const Layout& l) {
    HookState& h = hooks();
    uint32_t player = column_player(rdram, column);
    uint32_t port = game_byte(rdram, record_of(player) + 1);
    if (port > 3) return;
    uint8_t device = get_port_controller(int(port)) < 0 && get_keyboard_port() == int32_t(port) ? device_keyboard
                                                                                                : device_controller;
    bool playstation = is_playstation_controller_on_port(int(port));
    int32_t cursor = int16_t(game_half(rdram, cursor_rows + 2 * uint32_t(column)));
    bool capturing = is_bind_capture_active(port);
    int32_t x = column_x[column];
    bool large = l.avail / l.n >= 15;
    for (int32_t i = 0; i < l.n; i++) {
        int32_t y = l.top + l.spacing * i;
        Action action = row_action(size_t(i));
        bool two_keys = action == Action::steering && device == device_keyboard;
        if (i == cursor && capturing) {
            uint32_t prompt = two_keys ? h.texts[get_bind_capture_slot(port) == 0 ? left : right] : h.texts[press];
            draw_text(rdram, context, style_highlight, x + 4, y, prompt);
            continue;
        }
        bool drawn = false;
        for (uint32_t j = 0; j < (two_keys ? 2u : 1u); j++) {
            Binding b = get_binding(port, device, uint8_t(action), j);
            GlyphRef glyph = glyph_for_binding(b.kind, b.value, playstation);
            if (glyph.index == no_glyph) continue;
            drawn = true;
            if (large) {
                batch.add_glyph(glyph.index, glyph.tint, x + 4 + 18 * int32_t(j), y - 4, 16, 14);
            } else {
                batch.add_glyph(glyph.index, glyph.tint, x + 5 + 18 * int32_t(j), y - 3, 14, 12);
            }
        }
        if (!drawn) draw_text(rdram, context, style_normal, x + 4, y, h.texts[dash]);
    }
    uint32_t widths[3];
    for (int k = 0; k < 3; k++) call_game(rdram, context, text_measure, h.texts[save + k], uint32_t(-1), 0, &widths[k]);
    int32_t y = l.top + l.n * l.spacing;
    int32_t at = button_row_centre[column] - int32_t(widths[0] + widths[1] + widths[2] + 10) / 2;
    bool choosing = cursor == l.n && !capturing;
    for (int k = 0; k < 3; k++) {
        draw_text(rdram, context, choosing && h.choice[column] == k ? style_highlight : style_normal, at, y, h.texts[save + k]);
        at += int32_t(widths[k]) + 5;
    }
}

} // namespace

std::vector<Action> build_setup_rows() {
    std::vector<Action> rows;
    for (int a = 0; a <= 8; a++) rows.push_back(Action(a));
    if (vessik::look_back_on()) rows.push_back(Action::look_back);
    if (vessik::rompellix::tracks_enabled()) rows.push_back(Action::wings);
    if (vessik::trackpellix::content_available()) {
        rows.push_back(Action::fire);
        rows.push_back(Action::drop_weapon);
    }
    hooks().rows = rows;
    return rows;
}

std::vector<Action> setup_rows() { return hooks().rows; }

void controls_frame_hook(uint8_t* rdram) {
    set_game_memory(rdram);
    write_fixed_layout(rdram);
    vessik::game_filter::frame_update(rdram);
}

void controller_setup_enter(uint8_t* rdram, GameContext* context) {
    HookState& h = hooks();
    build_setup_rows();
    if (h.name_table == 0) {
        h.texts[look_back] = place_text(rdram, text_values[look_back], 12);
        for (Text t : {wings, fire, drop}) h.texts[t] = place_text(rdram, text_values[t], 8);
        h.name_table = zarnik::game_heap_alloc_address(rdram, 52);
    }
    fill_name_table(rdram);
    if (h.object_list == 0) {
        h.object_list = zarnik::game_heap_alloc_address(rdram, 40);
        for (uint32_t i = 0; i < 10; i++) game_word(rdram, h.object_list + 4 * i) = game_word(rdram, object_descriptor + 4 * i);
    }
    if (h.texts[save] == 0) {
        for (Text t : {save, reset, cancel, press, left, right}) h.texts[t] = place_text(rdram, text_values[t], 8);
        h.texts[dash] = place_text(rdram, text_values[dash], 4);
    }
    load_glyph_sheet(rdram);
    set_reg(context, reg::a2, int32_t(h.object_list));
    set_reg(context, reg::a3, 1);
    h.choice[0] = h.choice[1] = 0;
    h.exit_flag = 0;
    snapshot_bindings();
}

int32_t controller_setup_frame(uint8_t* rdram, GameContext* context) {
    HookState& h = hooks();
    write_fixed_layout(rdram);
    for (uint32_t i = 0; i < 16; i++) game_byte(rdram, screen_state + i) = 0;
    game_half(rdram, screen_state_half) = 0;
    bool race = in_race(rdram);
    int32_t n = row_count();
    int leave = 0;
    for (int column = 0; column < 2; column++) {
        uint32_t record = record_of(column_player(rdram, column));
        uint32_t port = game_byte(rdram, record + 1);
        if (port == 5) {
            if (!race) call_game(rdram, context, player_race_reset, 0);
            continue;
        }
        if (port > 3 || leave != 0) continue;
        if (is_bind_capture_active(port)) {
            if (step_bind_capture(port)) play(rdram, context, sound::choice);
            continue;
        }
        uint16_t pressed = game_half(rdram, record + 2);
        uint16_t held = game_half(rdram, record + 4);
        uint32_t cursor_address = cursor_rows + 2 * uint32_t(column);
        int32_t row = int16_t(game_half(rdram, cursor_address));
        if (pressed & 0x0800) {
            row = row <= 0 ? n : row - 1;
            play(rdram, context, sound::up);
        } else if (pressed & 0x0400) {
            row = row >= n ? 0 : row + 1;
            play(rdram, context, sound::down);
        }
        row = std::min(row, n);
        game_half(rdram, cursor_address) = uint16_t(row);
        bool combo = ((pressed & 0x0020) && (held & 0x0010)) || ((pressed & 0x0010) && (held & 0x0020));
        if (row < n) {
            if (pressed & 0x8000) {
                start_bind_capture(port, uint8_t(row_action(size_t(std::max(row, 0)))));
                play(rdram, context, sound::capture);
                continue;
            }
        } else {
            int32_t& choice = h.choice[column];
            if (pressed & 0x0200) {
                choice = (choice + 2) % 3;
                play(rdram, context, sound::choice);
            } else if (pressed & 0x0100) {
                choice = (choice + 1) % 3;
                play(rdram, context, sound::choice);
            }
            if (pressed & 0x8000) {
                if (choice == 0 || choice == 2) {
                    leave = choice == 0 ? 1 : 2;
                    continue;
                }
                combo = true;
            }
        }
        if (combo) {
            reset_bindings(port, device_controller);
            reset_bindings(port, device_keyboard);
            play(rdram, context, sound::reset);
        }
        leave = (pressed & 0x1000) ? 1 : (pressed & 0x4000) ? 2 : 0;
    }
    if (leave != 0) {
        for (uint32_t port = 0; port < 4; port++) cancel_bind_capture(port);
        if (leave == 1) {
            save_bindings();
            play(rdram, context, sound::save);
        } else {
            restore_bindings();
            play(rdram, context, sound::cancel);
        }
        if (race) {
            h.exit_flag.store(1);
        } else {
            uint16_t depth = uint16_t(game_half(rdram, menu_depth) - 1);
            game_half(rdram, menu_depth) = depth;
            game_half(rdram, menu_screen) = game_half(rdram, menu_history + 2 * uint32_t(depth));
            game_word(rdram, screen_transition) = 5;
        }
    }
    return 1;
}

void setup_frame_extent(uint8_t*, GameContext* context) {
    build_setup_rows();
    int32_t n = row_count();
    int32_t spacing = std::min(185 / n, 17);
    int32_t top = (205 - n * spacing) / 2;
    set_reg(context, reg::a1, top);
    set_reg(context, reg::a3, top + n * spacing + 35);
}

uint32_t setup_exit_taken() { return hooks().exit_flag.exchange(0); }

void setup_name_table_hook(uint8_t* rdram, GameContext* context) {
    HookState& h = hooks();
    if (h.name_table == 0 || h.rows.empty() || h.rows.size() == 9) return;
    fill_name_table(rdram);
    set_reg(context, reg::s6, int32_t(h.name_table - 36 * game_word(rdram, text_set_word)));
}

void setup_player_records_hook(uint8_t* rdram, GameContext* context) {
    uint32_t first = later_players(rdram) ? record_of(2) : record_of(0);
    game_word(rdram, uint32_t(context->gpr[reg::sp]) + 84) = first;
}

void setup_player_number_hook(uint8_t* rdram, GameContext* context) {
    if (later_players(rdram)) set_reg(context, reg::a3, int32_t(context->gpr[reg::a3]) + 2);
}

void setup_title_y_hook(uint8_t* rdram, GameContext* context) {
    int32_t n = row_count();
    set_reg(context, reg::a1, in_race(rdram) ? (205 - n * std::min(185 / n, 17)) / 2 + 6 : 0);
}

void setup_rows_top_hook(uint8_t* rdram, GameContext* context) { set_reg(context, reg::s2, layout(rdram).top); }

void setup_row_step_hook(uint8_t* rdram, GameContext* context) {
    Layout l = layout(rdram);
    if (int32_t(context->gpr[reg::s3]) >= l.n) set_reg(context, reg::s3, 13);
    set_reg(context, reg::s2, int32_t(context->gpr[reg::s2]) + l.spacing - 17);
}

void controller_setup_draw(uint8_t* rdram, GameContext* context) {
    call_game(rdram, context, font_select, game_word(rdram, text_set_word) == 1 ? 6 : 8);
    GlyphBatch batch;
    batch.open(rdram);
    Layout l = layout(rdram);
    for (int column = 0; column < 2; column++) draw_column(rdram, context, batch, column, l);
    batch.finish();
}

bool wings_button_held(uint8_t* rdram, int32_t car) {
    if (car < 0 || car > 3) return false;
    uint32_t record = record_of(uint32_t(car));
    bool driven = game_byte(rdram, record + 1) < 4 || vessik::online::race_active();
    return driven && (game_half(rdram, record + 4) & 0x0002) != 0 && game_byte(rdram, pause_byte) == 0;
}

void reset_control_hooks_for_tests() {
    HookState& h = hooks();
    h.rows.clear();
    std::fill(std::begin(h.texts), std::end(h.texts), 0u);
    h.name_table = 0;
    h.object_list = 0;
    h.choice[0] = h.choice[1] = 0;
    h.exit_flag = 0;
}

} // namespace vessik::input
