// A whole frame of the game's kind: one voice decoded, resampled, enveloped into a stereo
// mix, part of the left mixed into the right, interleaved and saved, checked end to end.
#include "asp_fixture.hpp"

namespace vessik::rsp::test {
namespace {

using AspCommandListTest = AspTest;

int16_t fmul(int16_t a, int16_t b) {
    return int16_t(std::clamp<int64_t>((2 * int64_t(a) * b + 0x8000) >> 16, -32768, 32767));
}
int16_t mix(int16_t o, int16_t x, int16_t g) {
    return int16_t(std::clamp<int64_t>((2 * int64_t(o) * k6_mix + 0x8000 + 2 * int64_t(x) * g) >> 16, -32768, 32767));
}

TEST_F(AspCommandListTest, OneVoiceFromCompressedDataToTheStereoBuffer) {
    constexpr uint32_t data = samples_address;                 // segment 1 base
    constexpr uint32_t book = samples_address + 0x100;
    constexpr uint32_t out = samples_address + 0x1000;
    constexpr uint32_t adpcm_state = state_address, resample_state = state_address + 0x40,
                       env_state = state_address + 0x80;
    // Four frames of scale 3 with predictor 0 and a zero book: decoded = nibble * 8.
    std::vector<int> nibbles;
    for (int f = 0; f < 4; f++) {
        game8(data + 9 * f) = 0x30;
        for (int b = 0; b < 8; b++) {
            uint8_t byte = uint8_t((f * 8 + b) * 37);
            game8(data + 9 * f + 1 + b) = byte;
            for (int nib : {byte >> 4, byte & 15}) nibbles.push_back(nib >= 8 ? nib - 16 : nib);
        }
    }
    for (uint32_t i = 0; i < 32; i++) game8(book + i) = 0;

    add(w0_of(op_segment, 0, 0), 0x01000000u | (data & 0xFFFFFF));
    add(w0_of(op_load_book, 0, 32), 0x01000100);
    add(w0_of(op_set_buffer, 0, 0x000), 36);                   // compressed input at 0x5C0
    add(w0_of(op_load, 0, 0), 0x01000000);
    add(w0_of(op_set_buffer, 0, 0x000), 0x00400080);           // decode 64 samples to 0x600
    add(w0_of(op_adpcm, 0x01, 0), adpcm_state & 0xFFFFFF);
    add(w0_of(op_set_buffer, 0, 0x060), 0x01000080);           // resample 0x620.. -> 0x6C0
    add(w0_of(op_resample, 0x01, 0x8000), resample_state & 0xFFFFFF);
    add(w0_of(op_clear, 0, 0x200), 0x80);                      // left 0x7C0
    add(w0_of(op_clear, 0, 0x280), 0x80);                      // right 0x840
    add(w0_of(op_set_buffer, 0, 0x100), 0x02000080);           // envelope: in 0x6C0, left 0x7C0
    add(w0_of(op_set_buffer, 0x08, 0x280), 0x03000380);        // right 0x840, aux 0x8C0/0x940
    add(w0_of(op_set_volume, 0x06, 0x7FFF), 0);
    add(w0_of(op_set_volume, 0x04, 0x4000), 0);
    add(w0_of(op_set_volume, 0x02, 0x7FFF), 0x10000);
    add(w0_of(op_set_volume, 0x00, 0x7FFF), 0x10000);
    add(w0_of(op_set_volume, 0x08, 0x7FFF), 0);
    add(w0_of(op_envmixer, 0x01, 0), env_state & 0xFFFFFF);    // 8 groups: 64 samples
    add(w0_of(op_set_buffer, 0, 0), 0x00000080);               // mixer count: 64 samples
    add(w0_of(op_mixer, 0, 0x2000), 0x02000280);               // a quarter of left into right
    add(w0_of(op_set_buffer, 0, 0), 0x04000080);               // interleave to 0x9C0, 64 samples
    add(w0_of(op_interleave, 0, 0), 0x02000280);
    add(w0_of(op_set_buffer, 0, 0), 0x04000100);               // save 256 bytes
    add(w0_of(op_save, 0, 0), 0x01001000);
    ASSERT_EQ(run(), 1);

    std::vector<int16_t> stream(4, 0);
    for (int n : nibbles) stream.push_back(int16_t(n * 8));
    int16_t gain_l = fmul(0x7FFF, 0x7FFF), gain_r = fmul(0x4000, 0x7FFF);
    for (int k = 0; k < 64; k++) {
        int16_t resampled = fmul(stream[k + 1], 0x7FFF);  // row 0 of the fixture's table
        ASSERT_EQ(game_s16(out + 4 * k), mix(0, resampled, gain_l)) << k;
        int16_t left = mix(0, resampled, gain_l);
        ASSERT_EQ(game_s16(out + 4 * k + 2), mix(mix(0, resampled, gain_r), left, 0x2000)) << k;
    }
    // The decoder's state is its last 16 samples.
    for (int i = 0; i < 16; i++) EXPECT_EQ(game_s16(adpcm_state + 2 * i), nibbles[48 + i] * 8);
}

} // namespace
} // namespace vessik::rsp::test
