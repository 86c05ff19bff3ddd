#include "audio_fixture.hpp"
#include "bank_builder.hpp"

namespace gamecode::audio::testing {
namespace {

// A pull that stands in for a voice's whole chain: one marker command naming the filter and
// the sample count, so the layout around the bus sources is visible. Tests point a mixer's
// pull word at it; the real pulls stay registered at their own addresses.
constexpr uint32_t marker_opcode = 0xFF;
void marker_pull(uint8_t* rdram, GameContext* ctx) {
    uint32_t c = ozarur::game_word(rdram, a_u32(ctx, reg::sp) + 16);
    ozarur::game_word(rdram, c) = (marker_opcode << 24) | (a_u32(ctx, reg::a2) & 0xFFFF);
    ozarur::game_word(rdram, c + 4) = a_u32(ctx, reg::a0);
    set_reg(ctx, reg::v0, c + 8);
}

// A player handler that records which node ran, at which sample time, and asks to run again
// after a fixed time.
struct HandlerLog {
    std::vector<std::pair<uint32_t, uint32_t>> calls;   // node, synthesizer's next time
    int32_t microseconds = 10000;
};
HandlerLog handler_log;
constexpr uint32_t handler_address = 0x80400000;
constexpr uint32_t marker_address = 0x80400040;
void test_handler(uint8_t* rdram, GameContext* ctx) {
    uint32_t s = ozarur::game_word(rdram, gamecode::audio::audio_globals);
    handler_log.calls.emplace_back(a_u32(ctx, reg::a0), ozarur::game_word(rdram, s + synth::next_time));
    set_reg(ctx, reg::v0, uint32_t(handler_log.microseconds));
}

class FrameTest : public SynthTest {
protected:
    static constexpr uint32_t list = work + 0x10000;
    static constexpr uint32_t count_word = work + 0x3000;
    static constexpr uint32_t output = 0x80500000;
    static constexpr uint32_t player_a = work + 0x3100;
    static constexpr uint32_t player_b = work + 0x3200;

    void SetUp() override {
        SynthTest::SetUp();
        zarnik::register_function_at_vram(marker_address, marker_pull);
        zarnik::register_function_at_vram(handler_address, test_handler);
        handler_log = {};
    }
    void add_player(uint32_t node) {
        game_word(rdram, node + player::handler) = handler_address;
        game_word(rdram, node + player::client) = node;
        call(synth_add_player_80012300, {globals, node});
    }
    uint32_t build(int32_t length) { return call(audio_frame_build_8000C0A8, {list, count_word, output, uint32_t(length)}); }
};

using Command = std::pair<uint32_t, uint32_t>;

// The commands of one chunk of n samples with `voices` envelope mixers on the aux bus, which
// feeds the main bus directly.
std::vector<Command> expected_chunk(uint32_t n, const std::vector<uint32_t>& mixers, uint32_t out) {
    std::vector<Command> c = {{0x07000000, 0}, {0x02000440, 2 * n}, {0x02000580, 2 * n},
                              {0x020006C0, 2 * n}, {0x02000800, 2 * n}};
    for (uint32_t m : mixers) {
        c.push_back({0xFF000000 | n, m});
    }
    c.insert(c.end(), {{0x08000000, 2 * n}, {0x0C007FFF, 0x06C00440}, {0x0C007FFF, 0x08000580},
                       {0x08000000, 2 * n}, {0x0D000000, 0x04400580}, {0x08000000, 4 * n}, {0x06000000, out}});
    return c;
}

TEST_F(FrameTest, RelocatedBanksAndAnOpenSynthesizerBuildWellFormedFrames) {
    // The game's start-up order: bank files relocated, then the synthesizer opened.
    const uint32_t bank = work + 0x20000;
    BankFileImage image{rdram, bank};
    image.build();
    call(bank_file_init, {bank, 0xB0100000});
    const uint32_t sequences = work + 0x21000;
    game_half(rdram, sequences + 2) = 1;
    game_word(rdram, sequences + 4) = 0x40;
    call(sequence_bank_file_init_80009BA8, {sequences, 0x00C00000});
    ASSERT_EQ(w(bank + BankFileImage::bank_a + 0x0C), bank + BankFileImage::inst_x);

    open_synth(4, 32);
    add_player(player_a);
    std::vector<uint32_t> mixers;
    for (int i = 0; i < 4; ++i) {
        mixers.push_back(physical_voice(i) + pvoice::env_mixer);
        game_word(rdram, mixers.back() + filter::pull) = marker_address;
    }
    uint32_t end = build(400);

    std::vector<Command> expected;
    for (auto [n, out] : {std::pair{160u, output}, {160u, output + 640}, {80u, output + 1280}}) {
        auto chunk = expected_chunk(n, mixers, out);
        expected.insert(expected.end(), chunk.begin(), chunk.end());
    }
    std::vector<Command> written;
    for (uint32_t c = list; c < end; c += 8) {
        written.emplace_back(w(c), w(c + 4));
    }
    EXPECT_EQ(written, expected);
    EXPECT_EQ(w(count_word), expected.size());
    EXPECT_EQ(w(globals + synth::current_time), 400u);
    // The handler asks for 10 ms (320 samples) each time: it runs at 0 and at 320, both
    // before the frame's end.
    ASSERT_EQ(handler_log.calls.size(), 2u);
    EXPECT_EQ(w(player_a + player::due_time), 640u);
    EXPECT_EQ(w(globals + synth::next_time), 640u);
}

TEST_F(FrameTest, NoPlayersWritesNothing) {
    open_synth(2, 4);
    game_word(rdram, count_word) = 77;
    EXPECT_EQ(build(400), list);
    EXPECT_EQ(w(count_word), 0u);
    EXPECT_EQ(w(list), 0u);
    EXPECT_EQ(w(globals + synth::current_time), 0u);
}

TEST_F(FrameTest, PlayersDueTogetherRunNearestTheHeadFirst) {
    open_synth(2, 4);
    add_player(player_a);
    add_player(player_b);   // now at the head
    build(400);
    const std::vector<std::pair<uint32_t, uint32_t>> expected = {
        {player_b, 0}, {player_a, 0}, {player_b, 320}, {player_a, 320}};
    EXPECT_EQ(handler_log.calls, expected);
}

TEST_F(FrameTest, EventTimesAreRoundedDownToSixteenSamples) {
    open_synth(2, 4);
    handler_log.microseconds = 1100;   // 35.7 samples, kept whole: 35
    add_player(player_a);
    build(160);
    ASSERT_GE(handler_log.calls.size(), 3u);
    EXPECT_EQ(handler_log.calls[1].second, 32u);   // due at 35, run at 32
    EXPECT_EQ(handler_log.calls[2].second, 64u);   // due at 70
    for (auto [node, time] : handler_log.calls) {
        EXPECT_EQ(time % 16, 0u);
    }
}

TEST_F(FrameTest, ZeroLengthWritesNoCommandButCollectsWaitingVoices) {
    open_synth(2, 4);
    add_player(player_a);
    game_word(rdram, player_a + player::due_time) = uint32_t(-32);   // overdue
    uint32_t pv = physical_voice(0);
    call(physical_voice_free_8000BFC0, {globals, pv});
    ASSERT_EQ(list_of(globals + synth::lame_voices).size(), 1u);

    EXPECT_EQ(build(0), list);
    EXPECT_EQ(w(count_word), 0u);
    EXPECT_EQ(handler_log.calls.size(), 1u);
    EXPECT_TRUE(list_of(globals + synth::lame_voices).empty());
    EXPECT_EQ(list_of(globals + synth::free_voices).size(), 2u);
}

using SynthBuildTest = SynthTest;

TEST_F(SynthBuildTest, EachVoiceChainFeedsTheAuxBusAndTheMainBusFeedsTheSave) {
    open_synth(4, 32);
    EXPECT_EQ(w(audio_globals), globals);
    EXPECT_EQ(w(globals + synth::chunk_limit), 160u);
    EXPECT_EQ(w(globals + synth::output_rate), uint32_t(output_rate));
    EXPECT_EQ(w(globals + synth::heap), heap_record);

    std::vector<uint32_t> free_voices = list_of(globals + synth::free_voices);
    ASSERT_EQ(free_voices.size(), 4u);
    uint32_t aux = w(globals + synth::aux_bus);
    EXPECT_EQ(w(aux + bus::count), 4u);
    for (int i = 0; i < 4; ++i) {
        uint32_t p = physical_voice(i);
        EXPECT_EQ(free_voices[3 - i], p);
        EXPECT_EQ(w(p + pvoice::owner), 0u);
        EXPECT_EQ(w(p + pvoice::channel_filter), p + pvoice::env_mixer);
        EXPECT_EQ(w(p + pvoice::env_mixer + filter::source), p + pvoice::resampler);
        EXPECT_EQ(w(p + pvoice::resampler + filter::source), p + pvoice::load_filter);
        EXPECT_EQ(w(p + pvoice::load_filter + filter::source), 0u);
        EXPECT_EQ(w(p + pvoice::load_filter + filter::pull), handlers::adpcm_pull);
        EXPECT_EQ(w(p + pvoice::resampler + filter::pull), handlers::resampler_pull);
        EXPECT_EQ(w(p + pvoice::env_mixer + filter::pull), handlers::env_mixer_pull);
        EXPECT_EQ(w(p + pvoice::load_filter + load_filter::dma), sample_dma::fetch_routine);
        EXPECT_EQ(w(p + pvoice::load_filter + load_filter::dma_state), sample_dma::state);
        EXPECT_EQ(game_float(rdram, p + pvoice::resampler + resampler::ratio), 1.0f);
        EXPECT_EQ(h(p + pvoice::env_mixer + env_mixer::volume), 1);
        EXPECT_EQ(w(w(aux + bus::sources) + 4 * uint32_t(i)), p + pvoice::env_mixer);
    }
    uint32_t main = w(globals + synth::main_bus);
    EXPECT_EQ(w(main + bus::count), 1u);
    EXPECT_EQ(w(w(main + bus::sources)), aux);
    uint32_t save = w(globals + synth::output_filter);
    EXPECT_EQ(w(save + filter::source), main);
    EXPECT_EQ(w(save + filter::type), 3u);
    EXPECT_EQ(free_parameters(), 32u);
    // The sample DMA pool was built once, with all 32 buffers free.
    EXPECT_EQ(b(sample_dma::state), 1);
    EXPECT_EQ(list_of(sample_dma::state + 8).size(), 32u);
}

TEST_F(SynthBuildTest, EffectIsBuiltFromItsTableAndFeedsTheMainBus) {
    const uint32_t table = effect_tables[0];
    const int32_t words[] = {2, 2000,
                             0, 800, 0x1000, 0x2000, 0x3000, 500, 10, 0,
                             800, 1600, 0, 0, 0x4000, 0, 0, 0x2000};
    for (uint32_t i = 0; i < std::size(words); ++i) {
        game_word(rdram, table + 4 * i) = uint32_t(words[i]);
    }
    ozarur::game_double(rdram, effect_depth_c1, 1000.0);
    open_synth(2, 8, 1);

    uint32_t aux = w(globals + synth::aux_bus);
    uint32_t fx = aux + bus::effect;
    uint32_t main = w(globals + synth::main_bus);
    EXPECT_EQ(w(main + bus::count), 1u);
    EXPECT_EQ(w(w(main + bus::sources)), fx);
    EXPECT_EQ(w(fx + filter::source), aux);
    EXPECT_EQ(w(fx + filter::pull), handlers::effect_pull);
    EXPECT_EQ(w(fx + filter::parameter), handlers::effect_param);
    EXPECT_EQ(w(fx + filter::type), 5u);
    EXPECT_EQ(b(fx + effect::section_count), 2);
    EXPECT_EQ(w(fx + effect::line_length), 2000u);
    EXPECT_EQ(w(fx + effect::write_position), w(fx + effect::line_base));

    uint32_t s0 = w(fx + effect::sections);
    uint32_t s1 = s0 + delay_section::size;
    EXPECT_EQ(w(s0 + delay_section::output), 800u);
    EXPECT_EQ(h(s0 + delay_section::feedback), 0x1000);
    EXPECT_EQ(h(s0 + delay_section::feedforward), 0x2000);
    EXPECT_EQ(h(s0 + delay_section::gain), 0x3000);
    EXPECT_EQ(game_float(rdram, s0 + delay_section::increment), float(double(0.5f) * 2.0 / 32000.0));
    EXPECT_EQ(game_float(rdram, s0 + delay_section::depth), 8.0f);
    EXPECT_NE(w(s0 + delay_section::resampler), 0u);
    EXPECT_EQ(w(s0 + delay_section::lowpass), 0u);
    EXPECT_EQ(w(s1 + delay_section::resampler), 0u);

    uint32_t lp = w(s1 + delay_section::lowpass);
    ASSERT_NE(lp, 0u);
    EXPECT_EQ(h(lp + lowpass::gain), 12288);
    const int16_t coefficients[16] = {0, 0, 0, 0, 0, 0, 0, 0, 4096, 1024, 256, 64, 16, 4, 1, 0};
    for (uint32_t i = 0; i < 16; ++i) {
        EXPECT_EQ(h(lp + lowpass::coefficients + 2 * i), coefficients[i]) << i;
    }

    // Later changes address section fields by number: 10 + k is field k of section 1.
    game_word(rdram, work) = 0x1234;
    call(effect_param_set_80018248, {fx, 14, work});
    EXPECT_EQ(h(s1 + delay_section::gain), 0x1234);
    game_word(rdram, work) = 803;
    call(effect_param_set_80018248, {fx, 2, work});
    EXPECT_EQ(w(s0 + delay_section::input), 800u);
}

TEST_F(SynthBuildTest, AHeapTooSmallForTheSynthesizerStopsWithAMessage) {
    // The game would write its voices through a null block; this stops with a clear message.
    EXPECT_EXIT(
        {
            call(audio_heap_init_80009960, {heap_record, 0x80300000, 0x10000});
            game_word(rdram, config + synth_config::voice_count) = 512;
            game_word(rdram, config + synth_config::dma_routine) = 0x80063CAC;
            game_word(rdram, config + synth_config::heap) = heap_record;
            call(audio_init_80009DDC, {globals, config});
        },
        ::testing::ExitedWithCode(1), "audio heap is too small");
}

TEST_F(SynthBuildTest, OpeningTwiceKeepsTheFirstAndClosingEmptiesThePlayers) {
    open_synth(2, 4);
    call(audio_init_80009DDC, {globals + 0x400, config});
    EXPECT_EQ(w(audio_globals), globals);
    EXPECT_EQ(w(globals + 0x400 + synth::chunk_limit), 0u);

    game_word(rdram, globals + synth::players) = work + 0x3100;
    call(audio_close_80009DA4, {globals});
    EXPECT_EQ(w(audio_globals), 0u);
    EXPECT_EQ(w(globals + synth::players), 0u);
}

TEST_F(SynthBuildTest, MicrosecondsBecomeWholeMultiplesOfSixteenSamples) {
    open_synth(1, 1);
    const std::pair<int32_t, int32_t> cases[] = {{0, 0}, {1000, 32}, {1100, 32}, {10000, 320}, {-1000, -32}};
    for (auto [us, samples] : cases) {
        EXPECT_EQ(int32_t(call(synth_time_to_samples_8000BF68, {globals, uint32_t(us)})), samples) << us;
    }
}

TEST_F(AudioTest, ListUnlinkOfTheLastElementRewritesOnlyItsPredecessor) {
    const uint32_t head = work, a = work + 0x10, c = work + 0x20;
    call(list_link_80009D80, {a, head});
    call(list_link_80009D80, {c, a});
    EXPECT_EQ(w(c + link::previous), a);
    call(list_unlink_80009D50, {c});
    EXPECT_EQ(w(a + link::next), 0u);
    EXPECT_EQ(w(c + link::previous), a);   // the element's own words stay
    EXPECT_EQ(list_of(head), std::vector<uint32_t>{a});
}

} // namespace
} // namespace gamecode::audio::testing
