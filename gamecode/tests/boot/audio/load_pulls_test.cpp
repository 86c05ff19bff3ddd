#include "audio_fixture.hpp"
#include "command_runner.hpp"
#include "vadpcm_encoder.hpp"

namespace gamecode::audio::testing {
namespace {

// The sample DMA stand-in: sample data lies in game memory, so its physical address is the
// answer; every request is logged.
std::vector<std::pair<uint32_t, uint32_t>> dma_requests;
void test_dma(uint8_t*, GameContext* ctx) {
    dma_requests.emplace_back(a_u32(ctx, reg::a0), a_u32(ctx, reg::a1));
    set_reg(ctx, reg::v0, a_u32(ctx, reg::a0) & 0x1FFFFFFF);
}
constexpr uint32_t test_dma_address = 0x80400200;
void test_dma_setup(uint8_t*, GameContext* ctx) { set_reg(ctx, reg::v0, test_dma_address); }
constexpr uint32_t test_dma_setup_address = 0x80400210;

class LoadPullTest : public AudioTest {
protected:
    static constexpr uint32_t heap_record = work + 0x40;
    static constexpr uint32_t loader = work + 0x100;
    static constexpr uint32_t wave = work + 0x200;
    static constexpr uint32_t loop = work + 0x240;
    static constexpr uint32_t book = work + 0x300;
    static constexpr uint32_t offset_word = work + 0x400;
    static constexpr uint32_t list = work + 0x10000;
    static constexpr uint32_t data = 0x80380006;   // not 8-byte aligned on purpose

    void SetUp() override {
        AudioTest::SetUp();
        zarnik::register_function_at_vram(test_dma_address, test_dma);
        zarnik::register_function_at_vram(test_dma_setup_address, test_dma_setup);
        dma_requests.clear();
        call(audio_heap_init_80009960, {heap_record, 0x80300000, 0x10000});
        call(load_filter_init_80012C94, {loader, test_dma_setup_address, heap_record});
    }

    void set_wave(uint8_t type, int32_t length, bool with_loop) {
        game_word(rdram, wave + wave::base) = data;
        game_word(rdram, wave + wave::length) = uint32_t(length);
        game_byte(rdram, wave + wave::type) = type;
        game_word(rdram, wave + wave::loop) = with_loop ? loop : 0;
        game_word(rdram, wave + wave::book) = book;
        call(load_filter_param_800134B0, {loader, 5, wave});
    }
    void set_loop(uint32_t start, uint32_t end, int32_t count) {
        game_word(rdram, loop + loop::start) = start;
        game_word(rdram, loop + loop::end) = end;
        game_word(rdram, loop + loop::count) = uint32_t(count);
    }

    // One pull of n samples offered at DMEM 0x140, its commands run; returns the n samples
    // found at the (possibly advanced) output offset.
    std::vector<int16_t> pull(int32_t n) {
        game_half(rdram, offset_word) = 0x140;
        uint32_t end = call(zarnik::find_function_by_vram(w(loader + filter::pull)), {loader, offset_word, uint32_t(n), 0, list});
        commands.clear();
        for (uint32_t c = list; c < end; c += 8) {
            commands.emplace_back(w(c), w(c + 4));
        }
        runner.fill(0x5A);   // nothing may rely on what an earlier pull left in DMEM
        runner.run(list, end);
        std::vector<int16_t> out;
        for (int32_t i = 0; i < n; ++i) {
            out.push_back(runner.sample(uint32_t(h(offset_word)) + 2 * uint32_t(i)));
        }
        return out;
    }
    std::vector<int16_t> pull_all(std::initializer_list<int32_t> runs) {
        std::vector<int16_t> all;
        for (int32_t n : runs) {
            auto part = pull(n);
            all.insert(all.end(), part.begin(), part.end());
        }
        return all;
    }
    size_t count_of(uint32_t opcode) const {
        return size_t(std::count_if(commands.begin(), commands.end(), [&](auto c) { return c.first >> 24 == opcode; }));
    }

    CommandRunner runner{shared_rdram()};
    std::vector<std::pair<uint32_t, uint32_t>> commands;
};

// The samples a wave plays: its indices in order, -1 for silence.
std::vector<int16_t> play(const std::vector<int16_t>& source, const std::vector<int32_t>& indices) {
    std::vector<int16_t> out;
    for (int32_t i : indices) {
        out.push_back(i < 0 ? int16_t(0) : source[size_t(i)]);
    }
    return out;
}
void append_range(std::vector<int32_t>& v, int32_t from, int32_t to) {
    for (int32_t i = from; i < to; ++i) {
        v.push_back(i);
    }
}

class AdpcmTest : public LoadPullTest {
protected:
    static constexpr int32_t frames = 24;
    void SetUp() override {
        LoadPullTest::SetUp();
        std::vector<int16_t> source;
        for (int32_t i = 0; i < 16 * frames; ++i) {
            source.push_back(int16_t(std::lround(9000.0 * std::sin(2 * M_PI * i / 40.0) + 2000.0 * std::sin(2 * M_PI * i / 13.0))));
        }
        enc = vadpcm_encode(source, 2 * std::cos(2 * M_PI / 40.0), -1.0);
        // The encoder follows the waveform closely: this is a real codec, not a stand-in.
        double error = 0;
        for (size_t i = 0; i < source.size(); ++i) {
            error += std::pow(double(enc.decoded[i] - source[i]), 2);
        }
        ASSERT_LT(std::sqrt(error / double(source.size())), 300.0);

        for (size_t i = 0; i < enc.bytes.size(); ++i) {
            game_byte(rdram, data + uint32_t(i)) = enc.bytes[i];
        }
        game_word(rdram, book + codebook::order) = 2;
        game_word(rdram, book + codebook::predictors) = 1;
        for (uint32_t v = 0; v < 2; ++v) {
            for (uint32_t i = 0; i < 8; ++i) {
                game_half(rdram, book + codebook::entries + 16 * v + 2 * i) = uint16_t(enc.book[v][i]);
            }
        }
    }
    // The loop state is the decoded frame that holds the loop start.
    void set_adpcm_loop(uint32_t start, uint32_t end, int32_t count) {
        set_loop(start, end, count);
        for (uint32_t i = 0; i < 16; ++i) {
            game_half(rdram, loop + loop::state + 2 * i) = uint16_t(enc.decoded[16 * (start / 16) + i]);
        }
    }
    VadpcmEncoding enc;
};

TEST_F(AdpcmTest, WaveDecodesToTheEncodersSamplesThenSilence) {
    set_wave(0, 9 * frames + 5, false);   // a stray tail shorter than a frame is cut off
    EXPECT_EQ(w(wave + wave::length), uint32_t(9 * frames));
    // Runs that end inside frames, as a resampler asks for them.
    auto got = pull_all({160, 100, 37, 90, 200});
    std::vector<int32_t> indices;
    append_range(indices, 0, 16 * frames);
    indices.resize(got.size(), -1);
    EXPECT_EQ(got, play(enc.decoded, indices));
    EXPECT_EQ(w(loader + load_filter::first_run), 0u);
    EXPECT_EQ(w(loader + load_filter::consumed), 0u);   // padding restarts frame counting
}

TEST_F(AdpcmTest, FiniteLoopRepeatsThenRunsOnPastTheLoopEnd) {
    set_adpcm_loop(37, 300, 2);
    set_wave(0, 9 * frames, true);
    auto got = pull_all({160, 160, 160, 160, 160, 160});
    std::vector<int32_t> indices;
    append_range(indices, 0, 300);
    append_range(indices, 37, 300);
    append_range(indices, 37, 300);
    append_range(indices, 300, 16 * frames);
    indices.resize(got.size(), -1);
    EXPECT_EQ(got, play(enc.decoded, indices));
    EXPECT_EQ(w(loader + load_filter::loop_count), 0u);
}

TEST_F(AdpcmTest, ShortEndlessLoopRepeatsSeveralTimesInsideOneRun) {
    set_adpcm_loop(100, 150, -1);   // 50 samples, shorter than a run of 160
    set_wave(0, 9 * frames, true);
    auto got = pull_all({160, 160, 160});
    std::vector<int32_t> indices;
    append_range(indices, 0, 150);
    while (indices.size() < got.size()) {
        append_range(indices, 100, 150);
    }
    indices.resize(got.size());
    EXPECT_EQ(got, play(enc.decoded, indices));
    EXPECT_EQ(int32_t(w(loader + load_filter::loop_count)), -1);
    EXPECT_EQ(count_of(0x0F), 3u);   // three loop decodes joined by moves in the last run
    EXPECT_EQ(count_of(0x0A), 3u);
}

class Raw16Test : public LoadPullTest {
protected:
    static constexpr int32_t samples = 300;
    void SetUp() override {
        LoadPullTest::SetUp();
        for (int32_t i = 0; i < samples; ++i) {
            source.push_back(int16_t(i * 97 - 9000));
            game_byte(rdram, data + 2 * uint32_t(i)) = uint8_t(uint16_t(source.back()) >> 8);
            game_byte(rdram, data + 2 * uint32_t(i) + 1) = uint8_t(source.back());
        }
    }
    std::vector<int16_t> source;
};

TEST_F(Raw16Test, RunsReachTheDataEndExactlyThenPadWithOneClear) {
    set_wave(1, 2 * samples, false);
    auto first = pull(100);
    EXPECT_EQ(h(offset_word), 0x140 + 6);   // the misaligned DMA result moves the output up
    EXPECT_EQ(first, std::vector<int16_t>(source.begin(), source.begin() + 100));
    pull(100);
    auto third = pull(100);
    EXPECT_EQ(third, std::vector<int16_t>(source.begin() + 200, source.end()));
    EXPECT_EQ(count_of(0x02), 0u);   // ends exactly at the data end: nothing to clear
    EXPECT_EQ(w(loader + load_filter::sample), 300u);

    size_t requests = dma_requests.size();
    auto past = pull(40);
    EXPECT_EQ(past, std::vector<int16_t>(40, 0));
    EXPECT_EQ(commands, (std::vector<std::pair<uint32_t, uint32_t>>{{0x02000140, 80}}));
    EXPECT_EQ(dma_requests.size(), requests);
    EXPECT_EQ(w(loader + load_filter::sample), 300u);   // the sample index stays
}

TEST_F(Raw16Test, LoopsCountDownAndShortLoopsRepeatInsideOneRun) {
    set_loop(20, 120, 1);
    set_wave(1, 2 * samples, true);
    auto got = pull_all({160, 160, 160});
    std::vector<int32_t> indices;
    append_range(indices, 0, 120);
    append_range(indices, 20, 120);
    append_range(indices, 120, samples);
    indices.resize(got.size(), -1);
    EXPECT_EQ(got, play(source, indices));
    EXPECT_EQ(w(loader + load_filter::loop_count), 0u);

    // A reset restores the count and rewinds; a 30-sample endless loop repeats within a run.
    set_loop(40, 70, -1);
    set_wave(1, 2 * samples, true);
    call(load_filter_param_800134B0, {loader, 4, 0});
    got = pull(160);
    indices.clear();
    append_range(indices, 0, 70);
    while (indices.size() < 160) {
        append_range(indices, 40, 70);
    }
    indices.resize(160);
    EXPECT_EQ(got, play(source, indices));
    EXPECT_EQ(w(loader + load_filter::sample), 70u);   // at the loop end: the next run loops at once
}

} // namespace
} // namespace gamecode::audio::testing
