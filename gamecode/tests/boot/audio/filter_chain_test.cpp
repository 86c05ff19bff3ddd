#include "audio_fixture.hpp"

namespace gamecode::audio::testing {
namespace {

// A source that writes one marker command naming itself.
void marker_pull(uint8_t* rdram, GameContext* ctx) {
    uint32_t c = ozarur::game_word(rdram, a_u32(ctx, reg::sp) + 16);
    ozarur::game_word(rdram, c) = 0xFF000000 | (a_u32(ctx, reg::a2) & 0xFFFF);
    ozarur::game_word(rdram, c + 4) = a_u32(ctx, reg::a0);
    set_reg(ctx, reg::v0, c + 8);
}
constexpr uint32_t marker_address = 0x80400100;

using Command = std::pair<uint32_t, uint32_t>;

class FilterTest : public AudioTest {
protected:
    static constexpr uint32_t list = work + 0x10000;
    static constexpr uint32_t source = work + 0x500;
    static constexpr uint32_t slots = work + 0x600;
    static constexpr uint32_t offset_word = work + 0x700;

    void SetUp() override {
        AudioTest::SetUp();
        zarnik::register_function_at_vram(marker_address, marker_pull);
        call(filter_init_80017B90, {source, marker_address, 0, 9});
    }
    std::vector<Command> pull(uint32_t filter_record, uint32_t n, uint32_t* end = nullptr) {
        uint32_t e = call(zarnik::find_function_by_vram(w(filter_record + filter::pull)),
                          {filter_record, offset_word, n, 0, list});
        if (end) {
            *end = e;
        }
        std::vector<Command> out;
        for (uint32_t c = list; c < e; c += 8) {
            out.emplace_back(w(c), w(c + 4));
        }
        return out;
    }
};

TEST_F(FilterTest, BusesClearTheirOutputsAndTheMainBusMixesTheAuxIn) {
    const uint32_t main = work + 0x100, aux = work + 0x200;
    call(main_bus_init_80012B64, {main, slots, 4});
    call(aux_bus_init_80012BB8, {aux, slots + 0x10, 4});
    EXPECT_EQ(w(main + filter::type), 7u);
    EXPECT_EQ(w(aux + filter::type), 6u);
    EXPECT_EQ(w(main + bus::capacity), 4u);

    EXPECT_EQ(pull(main, 160), (std::vector<Command>{{0x02000440, 320}, {0x02000580, 320}}));
    EXPECT_EQ(pull(aux, 160), (std::vector<Command>{{0x020006C0, 320}, {0x02000800, 320}}));

    // Numbers other than "add source" change nothing.
    for (uint32_t number : {0u, 1u, 3u, 6u, 9u}) {
        call(main_bus_param_80013360, {main, number, source});
        call(aux_bus_param_80014F60, {aux, number, source});
    }
    EXPECT_EQ(w(main + bus::count), 0u);
    EXPECT_EQ(w(aux + bus::count), 0u);

    call(main_bus_param_80013360, {main, 2, source});
    call(aux_bus_param_80014F60, {aux, 2, source});
    call(aux_bus_param_80014F60, {aux, 2, source});
    EXPECT_EQ(pull(main, 80), (std::vector<Command>{{0x02000440, 160}, {0x02000580, 160}, {0xFF000050, source},
                                                    {0x08000000, 160}, {0x0C007FFF, 0x06C00440}, {0x0C007FFF, 0x08000580}}));
    EXPECT_EQ(pull(aux, 80), (std::vector<Command>{{0x020006C0, 160}, {0x02000800, 160}, {0xFF000050, source},
                                                   {0xFF000050, source}}));
}

TEST_F(FilterTest, SaveFilterInterleavesAndStoresAfterItsSource) {
    const uint32_t save = work + 0x100;
    call(save_filter_init_80012B20, {save});
    EXPECT_EQ(w(save + save_filter::first_run), 1u);
    call(save_filter_param_80015070, {save, 1, source});
    call(save_filter_param_80015070, {save, 6, 0x80501234});
    call(save_filter_param_80015070, {save, 2, 0xDEAD});   // ignored
    uint32_t end = 0;
    EXPECT_EQ(pull(save, 0x9000, &end),
              (std::vector<Command>{{0xFF009000, source},
                                    {0x08000000, 0x2000},    // 2n cut to 16 bits
                                    {0x0D000000, 0x04400580},
                                    {0x08000000, 0x4000},
                                    {0x06000000, 0x80501234}}));
    EXPECT_EQ(end, list + 8 + 32);
    EXPECT_EQ(w(save + filter::source), source);
}

class ChainTest : public SynthTest {
protected:
    static constexpr uint32_t wave = work + 0x5000;
    static constexpr uint32_t loop = work + 0x5100;
    static constexpr uint32_t book = work + 0x5200;

    uint32_t pv() { return physical_voice(0); }
    uint32_t loader() { return pv() + pvoice::load_filter; }
    uint32_t mixer() { return pv() + pvoice::env_mixer; }
    uint32_t resampler_record() { return pv() + pvoice::resampler; }
    void set_wave(uint8_t type, int32_t length, uint32_t loop_record) {
        game_word(rdram, wave + 0x00) = 0xB0200000;
        game_word(rdram, wave + 0x04) = uint32_t(length);
        game_byte(rdram, wave + 0x08) = type;
        game_word(rdram, wave + 0x0C) = loop_record;
        game_word(rdram, wave + 0x10) = book;
        // Set through the voice's channel filter, as a start record does: it travels up the chain.
        call(env_mixer_param_80014414, {mixer(), 5, wave});
    }
};

TEST_F(ChainTest, WaveTablesReachTheLoaderThroughTheChain) {
    open_synth(1, 4);
    game_word(rdram, book + 0x00) = 2;
    game_word(rdram, book + 0x04) = 4;
    game_word(rdram, loop + 0x00) = 100;
    game_word(rdram, loop + 0x04) = 900;
    game_word(rdram, loop + 0x08) = 3;
    for (uint32_t i = 0; i < 32; ++i) {
        game_byte(rdram, loop + 0x0C + i) = uint8_t(i + 1);
    }
    set_wave(0, 905, loop);
    EXPECT_EQ(w(loader() + load_filter::wave_table), wave);
    EXPECT_EQ(w(wave + 0x04), 900u);   // whole 9-byte frames
    EXPECT_EQ(w(loader() + load_filter::codebook_size), 128u);
    EXPECT_EQ(w(loader() + load_filter::loop_start), 100u);
    EXPECT_EQ(w(loader() + load_filter::loop_end), 900u);
    EXPECT_EQ(w(loader() + load_filter::loop_count), 3u);
    EXPECT_EQ(w(loader() + load_filter::next_source), 0xB0200000u);
    EXPECT_EQ(w(loader() + filter::pull), handlers::adpcm_pull);
    uint32_t loop_state = w(loader() + load_filter::loop_state);
    EXPECT_EQ(b(loop_state), 1);
    EXPECT_EQ(b(loop_state + 31), 32);

    // A reset (a stop reaching the loader) restores the loop count and rewinds.
    game_word(rdram, loader() + load_filter::loop_count) = 0;
    game_word(rdram, loader() + load_filter::sample) = 500;
    call(env_mixer_param_80014414, {mixer(), 4, 0});
    EXPECT_EQ(w(loader() + load_filter::loop_count), 3u);
    EXPECT_EQ(w(loader() + load_filter::sample), 0u);
    EXPECT_EQ(w(loader() + load_filter::first_run), 1u);

    set_wave(1, 0x801, 0);
    EXPECT_EQ(w(loader() + filter::pull), handlers::raw16_pull);
    EXPECT_EQ(w(wave + 0x04), 0x801u);
    EXPECT_EQ(w(loader() + load_filter::loop_count), 0u);
}

TEST_F(ChainTest, ResamplerKeepsItsRatioAcrossResetAndStart) {
    open_synth(1, 4);
    const uint32_t r = resampler_record();
    call(env_mixer_param_80014414, {mixer(), 7, float_bits(1.25f)});   // passed up unchanged
    call(env_mixer_param_80014414, {mixer(), 8, 0});
    EXPECT_EQ(game_float(rdram, r + resampler::ratio), 1.25f);
    EXPECT_EQ(w(r + resampler::unity), 1u);
    game_word(rdram, r + resampler::first_run) = 0;
    game_float(rdram, r + resampler::fraction) = 0.5f;

    call(env_mixer_param_80014414, {mixer(), 9, 0});
    EXPECT_EQ(w(mixer() + env_mixer::motion), 1u);
    EXPECT_EQ(w(r + resampler::motion), 1u);
    call(env_mixer_param_80014414, {mixer(), 4, 0});
    EXPECT_EQ(w(mixer() + env_mixer::motion), 0u);
    EXPECT_EQ(w(r + resampler::motion), 0u);
    EXPECT_EQ(w(r + resampler::unity), 0u);
    EXPECT_EQ(w(r + resampler::first_run), 1u);
    EXPECT_EQ(game_float(rdram, r + resampler::fraction), 0.0f);
    EXPECT_EQ(game_float(rdram, r + resampler::ratio), 1.25f);
}

TEST_F(ChainTest, EnvelopeMixerQueuesRecordsInArrivalOrder) {
    open_synth(1, 4);
    const uint32_t first = work + 0x6000, second = work + 0x6100;
    call(env_mixer_param_80014414, {mixer(), 3, first});
    call(env_mixer_param_80014414, {mixer(), 3, second});
    EXPECT_EQ(w(mixer() + env_mixer::first_record), first);
    EXPECT_EQ(w(mixer() + env_mixer::last_record), second);
    EXPECT_EQ(w(first + param::next), second);
}

} // namespace
} // namespace gamecode::audio::testing
