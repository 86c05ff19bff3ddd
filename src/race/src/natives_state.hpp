#pragma once
// What the race natives keep between calls. One object, reset by assignment when the game starts
// on fresh game memory; only game threads touch it, and only one of them runs at a time.
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

#include "ozarur/game_context.hpp"
#include "ozarur/game_memory.hpp"
#include "vessik/race/game_natives.hpp"

namespace vessik::race {

struct NativesState {
    // View layout: chosen on a fresh set-up, applied while the race keeps its view count.
    bool relayout_requested = false;
    int32_t layout_mode = 0;  // 0 the game's own views, 1 side by side, 2 quarters
    int32_t layout_count = 0;
    float saved_tangent = 1.0f;

    // Scissor snap -> anchor of the same view, and the ring the anchors are written into.
    bool left_edge = false;
    bool right_edge = false;
    uint32_t fragment_next = 0x80CF0000;

    // The game-memory copies of the 53-colour paint table (RGBA 8888 words and their RGBA 5551
    // values), 0 while none is installed.
    uint32_t paint_table_8888 = 0;
    uint32_t paint_table_5551 = 0;

    // Blocks taken from the game-memory heap (game addresses, 0 until taken).
    uint32_t zone_block = 0;
    uint32_t frame_blocks[2] = {0, 0};

    // Screen borders kept while the border fills are built.
    uint16_t saved_border_x = 0;
    uint16_t saved_border_y = 0;

    // Shown bytes of players 3 and 4 at the last finish-panel check.
    bool finish_panels_seen = false;
    uint8_t finish_shown[2] = {0, 0};

    // L and R turned into left and right: car select marks per player, the track select's row.
    bool trigger_marked[2] = {false, false};
    std::optional<int32_t> saved_track_row;

    // Test switches read once.
    bool test_switches_read = false;
    std::optional<std::string> test_manual;
    std::optional<std::string> test_deaths;
};

NativesState& natives_state();

// Settings that pages set from the UI thread; read by the natives on game threads.
struct Settings {
    std::atomic<int32_t> split_screen{int32_t(SplitScreen::top_bottom)};
    std::atomic<int32_t> picture_shape{int32_t(PictureShape::original)};
    std::atomic<int32_t> window_width{0};
    std::atomic<int32_t> window_height{0};
    std::atomic<int32_t> checkpoint_difficulty{0};  // 0: the game's own
};

Settings& settings();

// The width of the picture in the game's 320 x 240 units for the current shape.
float view_screen_width();

// Registers as the game's 32-bit values.
inline uint32_t reg_u32(const ozarur::GameContext* context, int r) { return uint32_t(context->gpr[r]); }
inline int32_t reg_s32(const ozarur::GameContext* context, int r) { return int32_t(context->gpr[r]); }
inline void set_reg(ozarur::GameContext* context, int r, uint32_t value) { ozarur::set_gpr32(*context, r, value); }

// Game addresses shared by several natives.
inline constexpr uint32_t player_count_address = 0x8010C3E2;    // s16
inline constexpr uint32_t view_count_address = 0x800E7D39;      // u8
inline constexpr uint32_t view_split_address = 0x800E7D51;      // u8
inline constexpr uint32_t game_state_address = 0x8010C0D0;      // s32
inline constexpr uint32_t current_circuit_address = 0x800D3E40; // u32
inline constexpr uint32_t race_clock_address = 0x80117488;      // f32
inline constexpr uint32_t view_table_address = 0x802401F0;      // 4 x 84 bytes
inline constexpr uint32_t view_record_size = 84;
inline constexpr uint32_t car_record_base = 0x800F5470;
inline constexpr uint32_t car_record_size = 2076;
inline constexpr uint32_t car_body_base = 0x801124A0;
inline constexpr uint32_t car_body_size = 852;
inline constexpr uint32_t seat_record_base = 0x800C2140;
inline constexpr uint32_t seat_record_size = 40;

} // namespace vessik::race
