// Text command recording: while the record mode is negative, each text is appended to the text
// command buffer together with the state changes since the last recorded text, for the game's
// text script to replay later in the frame.
#include "main_b/text_calls.hpp"

using namespace gamecode;
using ozarur::game_byte;
using ozarur::game_half;
using ozarur::game_word;

namespace gamecode::text {

namespace {


} // namespace

void record(uint8_t* rdram, GameContext* ctx, uint32_t text, int32_t limit) {
    if (game_byte(rdram, recorder_ready) == 0) {
        state_reset(rdram, recorded_colors, recorded_level, recorded_x, recorded_y, recorded_font, recorded_line_gap,
                    recorded_spacing);
        game_byte(rdram, recorder_ready) = 1;
        game_word(rdram, command_length) = 0;
    }
    const bool font_changed = game_byte(rdram, font) != game_byte(rdram, recorded_font);
    const bool gap_changed = game_byte(rdram, line_gap) != game_byte(rdram, recorded_line_gap);
    const bool spacing_changed = game_byte(rdram, letter_spacing) != game_byte(rdram, recorded_spacing);
    const bool position_changed = game_half(rdram, x) != game_half(rdram, recorded_x) ||
                                  game_half(rdram, y) != game_half(rdram, recorded_y);
    // An unordered comparison counts as a change.
    const bool level_changed = !(ozarur::game_float(rdram, level) == ozarur::game_float(rdram, recorded_level));
    const bool colors_changed = game_word(rdram, colors) != game_word(rdram, recorded_colors) ||
                                game_word(rdram, colors + 4) != game_word(rdram, recorded_colors + 4);

    uint32_t bytes = uint32_t(byte_length(rdram, text, limit));
    // The count byte holds at most 255: a longer text is recorded cut there, which ends a whole
    // character in both encodings (255 one-byte characters, or the marker and 127 pairs).
    if (bytes > recorded_text_limit) {
        bytes = recorded_text_limit;
    }
    const uint32_t needed = (font_changed ? 2 : 0) + (gap_changed ? 2 : 0) + (spacing_changed ? 2 : 0) +
                            (position_changed ? 5 : 0) + (level_changed ? 5 : 0) + (colors_changed ? 9 : 0) + bytes + 2;
    uint32_t& length = game_word(rdram, command_length);
    if (int32_t(length + needed) >= int32_t(command_buffer_size)) {
        return;   // dropped with its state changes; a later text still carries them
    }

    GameStackFrame frame(ctx, 0x20);
    auto put = [&](uint32_t value) { game_byte(rdram, command_buffer + length++) = uint8_t(value); };
    auto copy = [&](uint32_t source, uint32_t count) {
        set_args(ctx, command_buffer + length, source, count);
        call_by_address(rdram, ctx, routine_address::memory_copy);
        length += count;
    };
    if (font_changed) {
        put(op_font);
        put(game_byte(rdram, recorded_font) = game_byte(rdram, font));
    }
    if (gap_changed) {
        put(op_line_gap);
        put(game_byte(rdram, recorded_line_gap) = game_byte(rdram, line_gap));
    }
    if (spacing_changed) {
        put(op_spacing);
        put(game_byte(rdram, recorded_spacing) = game_byte(rdram, letter_spacing));
    }
    if (position_changed) {
        const uint32_t px = game_half(rdram, recorded_x) = game_half(rdram, x);
        const uint32_t py = game_half(rdram, recorded_y) = game_half(rdram, y);
        put(op_position);
        put(px >> 8);
        put(px);
        put(py >> 8);
        put(py);
    }
    if (level_changed) {
        const uint32_t bits = game_word(rdram, recorded_level) = game_word(rdram, level);
        put(op_level);
        put(bits >> 24);
        put(bits >> 16);
        put(bits >> 8);
        put(bits);
    }
    if (colors_changed) {
        game_word(rdram, recorded_colors) = game_word(rdram, colors);
        game_word(rdram, recorded_colors + 4) = game_word(rdram, colors + 4);
        put(op_colors);
        copy(colors, 8);
    }
    put(op_text);
    put(bytes);
    copy(text, bytes);
}

} // namespace gamecode::text
