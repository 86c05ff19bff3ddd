// A bank, a short sequence and the sequence player played for a second of audio frames: the
// command lists must show the sequence's note start, bend, pan and stop at their times.
#include <cmath>

#include "player_fixture.hpp"

namespace gamecode::audio::testing {
namespace {

void test_dma(uint8_t*, GameContext* ctx) { set_reg(ctx, reg::v0, a_u32(ctx, reg::a0) & 0x1FFFFFFF); }
void test_dma_setup(uint8_t*, GameContext* ctx) { set_reg(ctx, reg::v0, 0x80400200); }

// What one envelope-mixer sub-run of the voice wrote, at its first output sample.
struct SubRun {
    int32_t sample = 0;
    bool sounding = false;
    uint32_t pitch = 0;              // resample pitch field, 0 when none
    int32_t left = -1, right = -1;   // target volumes, when sent
};

class EndToEndTest : public PlayerTest {
protected:
    static constexpr uint32_t p = work + 0x3000;
    static constexpr uint32_t seq_config_record = work + 0x3200;
    static constexpr uint32_t sequence_record = work + 0x3400;
    static constexpr uint32_t list = 0x80500000;
    static constexpr uint32_t count_word = work + 0x3600;
    static constexpr uint32_t output = 0x80580000;
    static constexpr int32_t frame_samples = 544;

    void SetUp() override {
        PlayerTest::SetUp();
        zarnik::register_function_at_vram(0x80400200, test_dma);
        zarnik::register_function_at_vram(0x80063CAC, test_dma_setup);
        for (uint32_t i = 0; i < 128; ++i) {
            game_half(rdram, equal_power_table + 2 * i) = uint16_t(32767 - 256 * i);
        }
        for (uint32_t k = 0; k < 8; ++k) {
            ozarur::game_double(rdram, env_rate_table + 8 * k, std::log2((8.0 + k) / 16.0));
        }
        ozarur::game_double(rdram, env_rate_scale, std::log(2.0));
        ozarur::game_double(rdram, env_fraction_scale, 65536.0);
        ozarur::game_double(rdram, resample_ratio_limit, 2.0);
        game_float(rdram, resample_ratio_clamp) = 2.0f;
        open_synth(8, 128);
    }
};

TEST_F(EndToEndTest, ASecondOfFramesPlaysTheSequencesEvents) {
    // Bank: one instrument whose sound is a looping raw wave, base key 60.
    uint32_t wave_table = wave_record();
    uint32_t loop_rec = take(16);
    game_word(rdram, loop_rec + loop::start) = 0;
    game_word(rdram, loop_rec + loop::end) = 4000;
    game_word(rdram, loop_rec + loop::count) = uint32_t(-1);
    game_word(rdram, wave_table + wave::length) = 8192;
    game_word(rdram, wave_table + wave::loop) = loop_rec;
    uint32_t env = envelope_record(10000, 200000, 50000, 127, 100);
    uint32_t inst = instrument_record({sound_record(env, key_map_record(0, 127, 60), wave_table)});
    uint32_t bank_rec = bank_record({inst});

    // 1 tick = 1 ms: note on at 100, bend up at 300, pan left at 500, note off at 700, end at 900.
    const std::vector<uint8_t> track = {0x64, 0x90, 60, 127,       0x81, 0x48, 0xE0, 127, 127, 0x81, 0x48, 0xB0, 10, 0,
                                        0x81, 0x48, 0x80, 60, 64,  0x81, 0x48, 0xFF, 0x2F, 0x00};
    std::vector<uint8_t> file = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0, 'M', 'T', 'r', 'k', 0, 0, 0,
                                 uint8_t(track.size())};
    file.insert(file.end(), track.begin(), track.end());
    for (uint32_t i = 0; i < file.size(); ++i) {
        game_byte(rdram, seq_area + i) = file[i];
    }
    call(sequence_new_80009778, {sequence_record, seq_area, uint32_t(file.size())});

    game_word(rdram, seq_config_record + seq_config::voice_states) = 8;
    game_word(rdram, seq_config_record + seq_config::events) = 64;
    game_byte(rdram, seq_config_record + seq_config::channels) = 16;
    game_word(rdram, seq_config_record + seq_config::heap) = heap_record;
    call(sequence_player_new_8000B5C4, {p, seq_config_record});
    call(sequence_player_set_bank, {p, bank_rec});
    call(sequence_player_set_sequence_80009850, {p, sequence_record});
    call(sequence_player_play_800098D0, {p});

    std::vector<SubRun> runs;
    uint32_t pending_pitch = 0;   // a resample command precedes the mixer's commands it feeds
    for (int32_t frame = 0; frame < 59; ++frame) {
        int32_t frame_start = frame * frame_samples;
        uint32_t end = call(audio_frame_build_8000C0A8, {list, count_word, output, frame_samples});
        ASSERT_EQ(w(count_word), (end - list) / 8);
        int32_t chunk = -1;
        SubRun* current = nullptr;
        for (uint32_t c = list; c < end; c += 8) {
            uint32_t w0 = w(c), w1 = w(c + 4);
            switch (w0 >> 24) {
            case 0x07: ++chunk; current = nullptr; break;
            case 0x08:
                if (((w0 >> 16) & 0xFF) == 0 && (w1 >> 16) >= 0x440 && (w1 >> 16) < 0x580) {
                    runs.push_back({frame_start + 160 * chunk + int32_t((w1 >> 16) - 0x440) / 2});
                    current = &runs.back();
                    runs.back().pitch = pending_pitch;
                    pending_pitch = 0;
                }
                break;
            case 0x05: pending_pitch = w0 & 0xFFFF; break;
            case 0x09:
                if (current && ((w0 >> 16) & 0xFF) == 0x02) current->left = int32_t(w0 & 0xFFFF);
                if (current && ((w0 >> 16) & 0xFF) == 0x00) current->right = int32_t(w0 & 0xFFFF);
                break;
            case 0x03:
                if (current) current->sounding = true;
                break;
            default: break;
            }
        }
    }

    auto first = [&](auto test) -> const SubRun* {
        for (const SubRun& r : runs) {
            if (test(r)) {
                return &r;
            }
        }
        return nullptr;
    };
    // Player events fall on 16-sample steps: each change lies within a step or two of its time.
    const int32_t slack = 32;
    const SubRun* start = first([](const SubRun& r) { return r.sounding; });
    ASSERT_NE(start, nullptr);
    EXPECT_NEAR(start->sample, 3200, slack);
    EXPECT_EQ(start->pitch, 0x8000u);   // key 60 on base key 60

    call(cents_to_ratio_800127E0, {199});   // a full bend up over a 200-cent range
    uint32_t bent = uint32_t(std::trunc(ctx.fpr[0].fl * 32768.0f));
    const SubRun* bend = first([&](const SubRun& r) { return r.pitch == bent; });
    ASSERT_NE(bend, nullptr);
    EXPECT_NEAR(bend->sample, 9600, slack);
    EXPECT_EQ(first([](const SubRun& r) { return r.pitch != 0 && r.pitch != 0x8000 && r.sample < 9500; }), nullptr);

    const SubRun* pan = first([](const SubRun& r) { return r.right >= 0 && r.right * 4 < r.left; });
    ASSERT_NE(pan, nullptr);
    EXPECT_NEAR(pan->sample, 16000, slack);

    const SubRun* release = first([](const SubRun& r) { return r.sample > 16500 && r.left == 0 && r.right == 0; });
    ASSERT_NE(release, nullptr);
    EXPECT_NEAR(release->sample, 22400, slack);
    const SubRun* last = nullptr;
    for (const SubRun& r : runs) {
        if (r.sounding) {
            last = &r;
        }
    }
    // The note end 50 ms after the release stops the voice: nothing sounds after it.
    EXPECT_NEAR(last->sample, 24000, 160 + slack);
    EXPECT_EQ(w(p + seq_player::state), 0u);   // the end of the sequence stopped the player
}

} // namespace
} // namespace gamecode::audio::testing
