// The world's sounds that a track's set-up places: ambient sound points and sound emitters,
// appended to the two tables the sound update walks every frame, and the small id counters.
#include "gamecode/main_c/race_sounds.hpp"
#include "main_b/race_calls.hpp"

using namespace gamecode;
using namespace gamecode::main_b;
using namespace gamecode::race_sounds;

namespace {

constexpr uint32_t string_format_routine = 0x8000'3600u;   // a0 buffer, a1 format, a2.. arguments
constexpr uint32_t text_style_set_routine = 0x8007'37E4u;  // a0 style
constexpr uint32_t text_draw_routine = 0x8007'34E0u;       // a0 x, a1 y, a2 text

constexpr uint32_t emitter_number = 0x00, emitter_position = 0x04, emitter_radius = 0x10, emitter_state = 0x14;
constexpr uint32_t point_kind = 0x00, point_state = 0x01, point_position = 0x08;

// The overflow message's buffer in the frame: the format is game data, so it is given room well
// beyond any message of one number.
constexpr uint32_t message_buffer = 0x20, message_size = 0x100;

} // namespace

extern "C" void id_block_assign_80099B64(uint8_t* rdram, GameContext*) {
    for (uint32_t i = 0; i < 8; ++i) game_byte(rdram, id_block_a + i) = serial_take(rdram);
    for (uint32_t i = 0; i < 20; ++i) game_byte(rdram, id_block_b + i) = serial_take(rdram);
}

extern "C" void id_counter_reset_80099D74(uint8_t* rdram, GameContext*) { game_byte(rdram, serial_counter) = 0; }

extern "C" void empty_routine_80099D80(uint8_t*, GameContext*) {}

// The game appended without a limit: the 81st point landed on the count itself. Points beyond
// the table's 80 are ignored.
extern "C" void ambient_sound_point_add_80099BDC(uint8_t* rdram, GameContext* ctx) {
    const int32_t n = s16_at(rdram, ambient_point_count);
    if (n < 0 || n >= ambient_point_capacity) {
        return;
    }
    const uint32_t point = ambient_points + ambient_point_size * uint32_t(n);
    game_byte(rdram, point + point_kind) = uint8_t(a_u32(ctx, reg::a0));
    game_byte(rdram, point + point_state) = 0;
    game_word(rdram, point + point_position) = a_u32(ctx, reg::a1);
    game_word(rdram, point + point_position + 4) = a_u32(ctx, reg::a2);
    game_word(rdram, point + point_position + 8) = a_u32(ctx, reg::a3);
    game_half(rdram, ambient_point_count) = uint16_t(n + 1);
}

extern "C" void sound_emitter_add_80099C20(uint8_t* rdram, GameContext* ctx) {
    const uint32_t number = a_u32(ctx, reg::a0) & 0xFFFF, position = a_u32(ctx, reg::a1);
    const int32_t radius = a_s32(ctx, reg::a2);
    GameStackFrame frame(ctx, message_buffer + message_size);
    const int32_t n = s16_at(rdram, emitter_count);
    if (n < emitter_capacity) {
        const uint32_t emitter = emitters + emitter_size * uint32_t(n);
        game_half(rdram, emitter + emitter_number) = uint16_t(number);
        for (uint32_t i = 0; i < 3; ++i) {
            game_word(rdram, emitter + emitter_position + 4 * i) = uint32_t(trunc_to_s32(f32(rdram, position + 4 * i)));
        }
        game_word(rdram, emitter + emitter_radius) = uint32_t(radius) * uint32_t(radius);
        game_half(rdram, emitter_count) = uint16_t(n + 1);
        game_byte(rdram, emitter + emitter_size + emitter_state) = 0;
        return;
    }
    // Kept from the game: the message is drawn on the call that finds the table full (the 20th),
    // naming 20.
    const uint32_t text = frame.address(message_buffer);
    call_args(rdram, ctx, string_format_routine, text, emitter_overflow_format, 20);
    call_args(rdram, ctx, text_style_set_routine, 5);
    call_args(rdram, ctx, text_draw_routine, 160, 160, text);
}

extern "C" void sound_points_reset_80099D10(uint8_t* rdram, GameContext*) {
    for (uint32_t i = 0; i < 8; ++i) game_byte(rdram, 0x8012'5B60u + i) = 0;
    game_half(rdram, emitter_count) = 0;
    game_half(rdram, 0x800D'0184u) = game_byte(rdram, 0x800F'AE6Cu) != 0 ? 4 : 2;
    game_half(rdram, 0x800D'0194u) = 0;
}
