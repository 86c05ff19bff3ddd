// The resampler's pull: asks its source for as many input samples as the pitch ratio needs,
// carrying the fraction of a sample left over to the next run so long notes keep their pitch.
#include "boot/audio/audio_common.hpp"

using namespace gamecode;
using namespace gamecode::audio;

namespace {

constexpr uint32_t first_input_offset = 0x140;
constexpr uint32_t frame_size = 0x20;
constexpr uint32_t input_slot = 0x18;   // the halfword offered to the source as its output offset

} // namespace

extern "C" void resampler_pull_800140EC(uint8_t* rdram, GameContext* ctx) {
    uint32_t r = a_u32(ctx, reg::a0);
    uint32_t out = a_u32(ctx, reg::a1);
    int32_t n = a_s32(ctx, reg::a2);
    int32_t start_time = a_s32(ctx, reg::a3);
    uint32_t c = game_word(rdram, a_u32(ctx, reg::sp) + 16);
    if (n == 0) {
        set_reg(ctx, reg::v0, c);
        return;
    }
    GameStackFrame frame(ctx, frame_size);
    uint32_t in = frame.address(input_slot);
    game_half(rdram, in) = first_input_offset;
    uint32_t source = game_word(rdram, r + filter::source);

    if (game_word(rdram, r + resampler::unity) != 0) {
        c = filter_pull(rdram, ctx, source, in, n, start_time, c);
        c = dmem_move_command(rdram, c, game_half(rdram, in), game_half(rdram, out), 2 * uint32_t(n));
        set_reg(ctx, reg::v0, c);
        return;
    }

    float ratio = game_float(rdram, r + resampler::ratio);
    if (double(ratio) > ozarur::game_double(rdram, resample_ratio_limit)) {
        ratio = game_float(rdram, resample_ratio_clamp);
    }
    // The command's pitch field is 1.15 fixed point; the ratio kept is the one it can express.
    ratio = float(trunc_to_s32(double(ratio * 32768.0f))) / 32768.0f;
    game_float(rdram, r + resampler::ratio) = ratio;
    float f = game_float(rdram, r + resampler::fraction) + ratio * float(n);
    int32_t m = trunc_to_s32(double(f));
    game_float(rdram, r + resampler::fraction) = f - float(m);

    c = filter_pull(rdram, ctx, source, in, m, start_time, c);
    c = set_buffer_command(rdram, c, game_half(rdram, in), game_half(rdram, out), 2 * uint32_t(n));
    uint32_t flags = game_word(rdram, r + resampler::first_run) & 0xFF;
    uint32_t pitch = uint32_t(trunc_to_s32(double(ratio * 32768.0f)));
    c = put_command(rdram, c, op_word(command::resample, flags, pitch),
                    virtual_to_physical(rdram, ctx, game_word(rdram, r + resampler::state)));
    game_word(rdram, r + resampler::first_run) = 0;
    set_reg(ctx, reg::v0, c);
}
