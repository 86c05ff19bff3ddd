// The game's views for three and four players (and two side by side): view set-up, visibility
// bits and the scissor snap to the screen's edges.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "natives_state.hpp"

using ozarur::game_byte;
using ozarur::game_float;
using ozarur::game_half;
using ozarur::game_word;
using ozarur::GameContext;
namespace reg = ozarur::reg;

namespace vessik::race {
namespace {

// View record fields (84-byte records at 0x802401F0).
constexpr uint32_t view_viewport = 0x00;
constexpr uint32_t view_scissor = 0x04;
constexpr uint32_t view_projection_kind = 0x08;
constexpr uint32_t view_fov_x = 0x0C;
constexpr uint32_t view_fov_y = 0x10;
constexpr uint32_t view_tan_half_x = 0x14;
constexpr uint32_t view_tan_half_y = 0x18;
constexpr uint32_t view_scale_x = 0x1C;
constexpr uint32_t view_scale_y = 0x20;
constexpr uint32_t view_width = 0x24;
constexpr uint32_t view_height = 0x28;
constexpr uint32_t view_center_x = 0x2C;
constexpr uint32_t view_center_y = 0x30;

constexpr uint32_t screen_margin_x = 0x80023058;  // s16
constexpr uint32_t screen_margin_y = 0x8002305A;  // s16
constexpr uint32_t lower_half_viewport = 0x800CA2E8;
constexpr uint32_t extra_viewports = 0x8024EFF0;  // + 16 x view, for views 2 and 3
// Scissor rectangles of views 0 to 3.
constexpr uint32_t view_rectangles[4] = {0x8010C018, 0x8010C028, 0x8024F030, 0x8024F038};

constexpr uint32_t fragment_ring_start = 0x80CF0000;
constexpr uint32_t fragment_ring_end = 0x80D00000;

uint32_t view_record(uint32_t view) { return view_table_address + view_record_size * view; }

void set_rectangle(uint8_t* rdram, uint32_t address, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    game_half(rdram, address) = uint16_t(x0);
    game_half(rdram, address + 2) = uint16_t(y0);
    game_half(rdram, address + 4) = uint16_t(x1);
    game_half(rdram, address + 6) = uint16_t(y1);
}

// An integer switch of the environment, as atoi reads it; nullopt when unset.
std::optional<long> env_integer(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    return std::strtol(value, nullptr, 10);
}

std::optional<std::string> env_string(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

// The test switches that the view set-up applies (VESSIK_TEST_MANUAL and VESSIK_TEST_DEATHS are
// read once, VESSIK_TEST_CHECKPOINTS on every call).
void apply_test_switches(uint8_t* rdram) {
    NativesState& state = natives_state();
    if (!state.test_switches_read) {
        state.test_switches_read = true;
        state.test_manual = env_string("VESSIK_TEST_MANUAL");
        state.test_deaths = env_string("VESSIK_TEST_DEATHS");
    }
    if (state.test_manual) {
        for (std::size_t seat = 0; seat < 4 && seat < state.test_manual->size(); seat++) {
            game_byte(rdram, seat_record_base + seat_record_size * uint32_t(seat) + 0x20) =
                (*state.test_manual)[seat] == '1' ? 0 : 1;
        }
    }
    if (state.test_deaths) {
        game_byte(rdram, 0x800D5771) = std::strtol(state.test_deaths->c_str(), nullptr, 10) == 2 ? 2 : 1;
    }
    if (auto checkpoints = env_integer("VESSIK_TEST_CHECKPOINTS")) {
        game_byte(rdram, 0x800D5779) = uint8_t(std::clamp<long>(*checkpoints, 0, 2));
    }
}

// Picks the layout for the views the game has just set up.
void choose_layout(uint8_t* rdram) {
    NativesState& state = natives_state();
    state.relayout_requested = false;
    state.layout_mode = 0;
    state.layout_count = game_byte(rdram, view_count_address);
    if (game_byte(rdram, view_split_address) == 0) {
        return;
    }
    if (state.layout_count >= 3) {
        // The view table has four records: a larger count lays out four.
        uint32_t views = uint32_t(std::min(state.layout_count, 4));
        for (uint32_t view = 2; view < views; view++) {
            for (uint32_t offset = 0; offset < view_record_size; offset += 4) {
                game_word(rdram, view_record(view) + offset) = game_word(rdram, view_record(1) + offset);
            }
            uint32_t viewport = extra_viewports + 16 * view;
            for (uint32_t offset = 0; offset < 16; offset += 4) {
                game_word(rdram, viewport + offset) = game_word(rdram, lower_half_viewport + offset);
            }
            game_word(rdram, view_record(view) + view_viewport) = viewport;
        }
        state.layout_mode = 2;
    } else if (state.layout_count == 2 &&
               settings().split_screen.load() == int32_t(SplitScreen::side_by_side)) {
        state.layout_mode = 1;
    }
    state.saved_tangent = game_float(rdram, view_record(0) + view_tan_half_x);
}

void place_view(uint8_t* rdram, uint32_t view, float width, float height, float cx, float cy,
                int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    uint32_t record = view_record(view);
    game_float(rdram, record + view_width) = width;
    game_float(rdram, record + view_height) = height;
    game_float(rdram, record + view_center_x) = cx;
    game_float(rdram, record + view_center_y) = cy;
    game_word(rdram, record + view_scissor) = view_rectangles[view];
    set_rectangle(rdram, view_rectangles[view], x0, y0, x1, y1);
}

void apply_layout(uint8_t* rdram) {
    NativesState& state = natives_state();
    int32_t mx = int16_t(game_half(rdram, screen_margin_x));
    int32_t my = int16_t(game_half(rdram, screen_margin_y));
    float half = view_screen_width() / 2.0f;
    float height = state.layout_mode == 1 ? 240.0f : 120.0f;
    // Every view gets three quarters of view 0's horizontal tangent as the game set it; the
    // horizontal tangent follows the view's shape.
    float tan_y = state.saved_tangent * 0.75f;
    float tan_x = half * tan_y / height;
    uint32_t views = 2;
    if (state.layout_mode == 1) {
        // View 0's centre makes up for the margin that view_draw adds to view 0 of a split screen.
        place_view(rdram, 0, half, 240.0f, 160.0f - half / 2.0f, float(120 - my), mx, my, 159, 240 - my);
        place_view(rdram, 1, half, 240.0f, 160.0f + half / 2.0f, 120.0f, 161, my, 320 - mx, 240 - my);
    } else {
        views = uint32_t(std::min(state.layout_count, 4));
        place_view(rdram, 0, half, 120.0f, 160.0f - half / 2.0f, float(60 - my), mx, my, 159, 119);
        for (uint32_t view = 1; view < views; view++) {
            bool right = view & 1;
            bool lower = view & 2;
            place_view(rdram, view, half, 120.0f, right ? 160.0f + half / 2.0f : 160.0f - half / 2.0f,
                       lower ? 180.0f : 60.0f, right ? 161 : mx, lower ? 121 : my, right ? 320 - mx : 159,
                       lower ? 240 - my : 119);
        }
    }
    for (uint32_t view = 0; view < views; view++) {
        uint32_t record = view_record(view);
        if (game_word(rdram, record + view_projection_kind) != 0) {
            continue;
        }
        game_float(rdram, record + view_tan_half_y) = tan_y;
        game_float(rdram, record + view_tan_half_x) = tan_x;
        game_float(rdram, record + view_fov_x) = 2.0f * std::atan(tan_x);
        game_float(rdram, record + view_fov_y) = 2.0f * std::atan(tan_y);
        game_float(rdram, record + view_scale_x) = 0.5f / tan_x;
        game_float(rdram, record + view_scale_y) = 0.5f / tan_y;
    }
}

// The visibility bit of a view: view 2's is 0x20000 (0x400 belongs to something else).
uint32_t view_mark_bit(uint32_t view) {
    return (view & 0xFF) == 2 ? 0x20000u : 0x100u << (view & 3);
}

} // namespace

float view_screen_width() {
    constexpr float four_thirds = 4.0f / 3.0f;
    float x = 426.66669f;
    switch (PictureShape(settings().picture_shape.load())) {
    case PictureShape::fill: {
        float w = float(settings().window_width.load());
        float h = float(settings().window_height.load());
        if (w > 0.0f && h > 0.0f) {
            x = std::max(w / h, four_thirds) * 320.0f;
        }
        break;
    }
    case PictureShape::wide_16_9:
        x = 568.88892f;
        break;
    default:
        break;
    }
    return x / four_thirds;
}

void set_split_screen(SplitScreen split) { settings().split_screen.store(int32_t(split)); }

void set_picture_shape(PictureShape shape, int32_t window_width, int32_t window_height) {
    settings().picture_shape.store(int32_t(shape));
    settings().window_width.store(window_width);
    settings().window_height.store(window_height);
}

} // namespace vessik::race

using namespace vessik::race;

extern "C" {

void view_layout_begin_hook(uint8_t* rdram, GameContext* context) {
    natives_state().relayout_requested = reg_s32(context, reg::a0) > 0;
    apply_test_switches(rdram);
    int16_t players = int16_t(game_half(rdram, player_count_address));
    game_half(rdram, 0x8024F000) = uint16_t(std::min<int16_t>(players, 2));
    game_word(rdram, 0x802406B4) = game_word(rdram, 0x802406B0);
}

void view_layout_extend_hook(uint8_t* rdram, GameContext*) {
    NativesState& state = natives_state();
    if (state.relayout_requested) {
        choose_layout(rdram);
    }
    if (state.layout_mode != 0 && game_byte(rdram, view_split_address) != 0 &&
        game_byte(rdram, view_count_address) == state.layout_count) {
        apply_layout(rdram);
    }
}

void four_player_view_mask_hook(uint8_t*, GameContext* context) {
    uint32_t mask = reg_u32(context, reg::a2);
    uint32_t kept = mask & ~4u;
    set_reg(context, reg::a2, (mask & 3) == 3 ? kept | 0x208 : kept | ((mask & 4) << 7));
}

void four_player_view_bit_hook(uint8_t*, GameContext* context) {
    set_reg(context, reg::v0, view_mark_bit(reg_u32(context, reg::a0)));
}

void players4_sibling_link(uint8_t*, GameContext* context) {
    set_reg(context, reg::s0, (reg_u32(context, reg::a2) & 1) * 2);
}

void players4_view_bit(uint8_t* rdram, GameContext* context) {
    uint32_t view = game_word(rdram, reg_u32(context, reg::sp) + 0x118);
    set_reg(context, reg::t7, view_mark_bit(view));
}

void players4_polygon_visibility(uint8_t* rdram, GameContext* context) {
    uint32_t record = reg_u32(context, reg::fp);
    bool at_depth = (game_half(rdram, record + 2) & 0x2000) != 0;
    if (at_depth && int16_t(game_half(rdram, record + 6)) > 0x3FFF) {
        return;
    }
    // t7 = 1 << view; views 2 and 3 also see what views 0 and 1 see.
    uint32_t bits = reg_u32(context, reg::t7);
    uint32_t pair_bit = (bits & 0xA) != 0 ? 2u : 1u;
    set_reg(context, reg::t7, bits | pair_bit);
}

void players4_instance_flags_hook(uint8_t* rdram, GameContext* context) {
    uint32_t& flags = game_word(rdram, reg_u32(context, reg::sp) + 16);
    if ((flags & 0x300) == 0x300) {
        flags |= 0x20800;
    }
}

void players4_scissor(uint8_t* rdram, GameContext* context) {
    NativesState& state = natives_state();
    state.left_edge = false;
    state.right_edge = false;
    int32_t x0 = reg_s32(context, reg::t2);
    int32_t y0 = reg_s32(context, reg::t3);
    int32_t x1 = reg_s32(context, reg::t4);
    int32_t y1 = reg_s32(context, reg::t5);
    // A rectangle that touches both sides is widened on both and anchored to neither.
    if (x0 < 13 && x1 < 308) {
        x0 = 0;
        state.left_edge = true;
    } else {
        state.right_edge = x0 >= 13 && x1 >= 308;
        if (x0 < 13) x0 = 0;
        if (x1 >= 308) x1 = 320;
    }
    int32_t top_edge = y0 < 11 ? 0 : y0;
    int32_t bottom_edge = y1 >= 230 ? 240 : y1;
    // Move the viewport by up to 10 units when that lets the view reach a snapped edge.
    uint32_t viewport = reg_u32(context, reg::s1);
    int32_t scale = std::abs(int32_t(int16_t(game_half(rdram, viewport + 2))));
    int32_t translation = int16_t(game_half(rdram, viewport + 10));
    int32_t top = (translation - scale) / 4;
    int32_t bottom = (translation + scale) / 4;
    int32_t up = top - top_edge;
    int32_t down = bottom_edge - bottom;
    if (y0 <= 10 && up >= 1 && up <= 10 && bottom - up >= bottom_edge) {
        game_half(rdram, viewport + 10) = uint16_t(translation - 4 * up);
    } else if (y1 >= 230 && down >= 1 && down <= 10 && top + down <= top_edge) {
        game_half(rdram, viewport + 10) = uint16_t(translation + 4 * down);
    }
    set_reg(context, reg::t2, uint32_t(x0));
    set_reg(context, reg::t3, uint32_t(top_edge));
    set_reg(context, reg::t4, uint32_t(x1));
    set_reg(context, reg::t5, uint32_t(bottom_edge));
}

void players4_scissor_command(uint8_t* rdram, GameContext* context) {
    NativesState& state = natives_state();
    if (state.left_edge == state.right_edge) {
        return;
    }
    uint32_t command = reg_u32(context, reg::a1);
    uint32_t w0 = game_word(rdram, command);
    uint32_t w1 = game_word(rdram, command + 4);
    if (state.fragment_next + 32 > fragment_ring_end) {
        state.fragment_next = fragment_ring_start;
    }
    uint32_t fragment = state.fragment_next;
    state.fragment_next += 32;
    // The renderer's extended command 0x64000005: scissor anchors of the left and right edges
    // (0 left, 1024 right, 2048 none) and the corners in quarter units.
    uint32_t mode = (w1 & 0x03000000) + 0x01000000 + (state.right_edge ? 0 : 0x01000000) +
                    (state.left_edge ? 0 : 0x2000);
    uint32_t upper_left = ((w0 << 4) & 0x0FFC0000) | (w0 & 0xFFC);
    uint32_t lower_right = (((w1 << 4) & 0x0FFC0000) | (w1 & 0xFFC)) - (state.right_edge ? 0x05000000 : 0);
    const uint32_t words[8] = {0xE0525464, 0x10000064, 0x64000005, mode, upper_left, lower_right, 0xDF000000, 0};
    for (uint32_t i = 0; i < 8; i++) {
        game_word(rdram, fragment + 4 * i) = words[i];
    }
    game_word(rdram, command) = 0xDE000000;
    game_word(rdram, command + 4) = fragment;
    state.left_edge = false;
    state.right_edge = false;
}

void players4_sky_fade_hook(uint8_t* rdram, GameContext* context) {
    uint32_t layout = game_byte(rdram, 0x800D1FA8);
    if (layout >= 5 || int16_t(game_half(rdram, player_count_address)) < 2) {
        return;
    }
    auto height = [&](uint32_t table) { return game_half(rdram, table + 2 * layout); };
    auto faded = [&](uint32_t table) {
        return int32_t(std::trunc((2000 - int32_t(int16_t(height(table)))) * 0.512));
    };
    int32_t correction = 2 * int32_t(height(0x800CA26C)) - faded(0x800CA258) - 2 * int32_t(height(0x800CA262)) +
                         faded(0x800CA24E);
    set_reg(context, reg::a0, uint32_t(reg_s32(context, reg::a0) + correction));
}

void players4_view_extras(uint8_t*, GameContext*) {}
void four_player_divider_hook(uint8_t*, GameContext*) {}
void race_test_instance_hide(uint8_t*, GameContext*) {}

} // extern "C"
