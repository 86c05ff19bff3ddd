// The audio frame: run every player whose events fall due before the frame's end, then pull
// the output filter once per chunk of at most 160 sample frames.
#include "boot/audio/audio_common.hpp"

using namespace gamecode;
using namespace gamecode::audio;

namespace {

// The player whose due time is nearest; the earlier node wins a tie.
uint32_t choose_next_player(uint8_t* rdram, uint32_t s) {
    int32_t current = game_s32(rdram, s + synth::current_time);
    int32_t best = 0x7FFFFFFF;
    uint32_t winner = 0;
    for (uint32_t node = game_word(rdram, s + synth::players); node != 0; node = game_word(rdram, node + player::next)) {
        int32_t d = int32_t(game_word(rdram, node + player::due_time) - uint32_t(current));
        if (d < best) {
            best = d;
            winner = node;
        }
    }
    game_word(rdram, s + synth::next_time) = game_word(rdram, winner + player::due_time);
    return winner;
}

constexpr uint32_t frame_size = 0x30;
constexpr uint32_t buffer_position_offset = 0x28; // the 16-bit output offset the filters share

} // namespace

extern "C" void audio_frame_build_8000C0A8(uint8_t* rdram, GameContext* ctx) {
    uint32_t list = a_u32(ctx, reg::a0);
    uint32_t count_out = a_u32(ctx, reg::a1);
    uint32_t out = a_u32(ctx, reg::a2);
    int32_t length = a_s32(ctx, reg::a3);
    uint32_t s = game_word(rdram, audio_globals);

    GameStackFrame frame(ctx, frame_size);
    uint32_t buffer_position = frame.address(buffer_position_offset);
    game_half(rdram, buffer_position) = 0;

    if (game_word(rdram, s + synth::players) == 0) {
        game_word(rdram, count_out) = 0;
        set_reg(ctx, reg::v0, list);
        return;
    }

    uint32_t winner = choose_next_player(rdram, s);
    while (int32_t(game_word(rdram, s + synth::next_time) - game_word(rdram, s + synth::current_time)) < length) {
        game_word(rdram, s + synth::next_time) &= 0xFFFFFFF0u;
        set_args(ctx, winner);
        call_by_address(rdram, ctx, game_word(rdram, winner + player::handler));
        int32_t microseconds = a_s32(ctx, reg::v0);
        float x = float(game_s32(rdram, s + synth::output_rate)) * float(microseconds);
        double y = double(x) / ozarur::game_double(rdram, handler_time_divisor) + 0.5;
        int32_t samples = trunc_to_s32(float(y));
        game_word(rdram, winner + player::due_time) += uint32_t(samples);
        winner = choose_next_player(rdram, s);
    }
    game_word(rdram, s + synth::next_time) &= 0xFFFFFFF0u;

    uint32_t position = list;
    while (length > 0) {
        int32_t chunk = game_s32(rdram, s + synth::chunk_limit);
        int32_t n = chunk < length ? chunk : length;
        position = put_command(rdram, position, command::segment << 24, 0);
        uint32_t output_filter = game_word(rdram, s + synth::output_filter);
        filter_parameter(rdram, ctx, output_filter, filter_param::set_output, out);
        position = filter_pull(rdram, ctx, output_filter, buffer_position, n,
                               game_s32(rdram, s + synth::current_time), position);
        length -= n;
        out += 4 * uint32_t(n);
        game_word(rdram, s + synth::current_time) += uint32_t(n);
    }

    game_word(rdram, count_out) = uint32_t(int32_t(position - list) >> 3);
    set_args(ctx, s);
    physical_voices_collect_8000BFF8(rdram, ctx);
    set_reg(ctx, reg::v0, position);
}
