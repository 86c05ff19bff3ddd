#include "audio_fixture.hpp"

namespace gamecode::audio::testing {
namespace {

struct Record {
    int16_t type;
    uint32_t delta, data, more;
    bool operator==(const Record&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Record& r) {
    return os << "{type " << r.type << ", delta " << r.delta << ", data " << r.data << ", more " << r.more << "}";
}

class VoiceTest : public SynthTest {
protected:
    static constexpr uint32_t voices = work + 0x4000;      // VoiceRecords, 0x40 apart
    static constexpr uint32_t voice_config_record = work + 0x3800;
    static constexpr uint32_t now = 1600;

    uint32_t voice(int i) { return voices + 0x40 * uint32_t(i); }
    uint32_t allocate(int i, int16_t priority) {
        game_half(rdram, voice_config_record + voice_config::priority) = uint16_t(priority);
        game_half(rdram, voice_config_record + voice_config::effect_bus) = 1;
        game_byte(rdram, voice_config_record + voice_config::unity) = 1;
        return call(synth_alloc_voice_80012698, {globals, voice(i), voice_config_record});
    }
    uint32_t physical_of(int i) { return w(voice(i) + voice::physical); }
    // The records queued on a physical voice's envelope mixer, in order.
    std::vector<Record> queued(uint32_t pv) {
        std::vector<Record> out;
        for (uint32_t r = w(pv + pvoice::env_mixer + env_mixer::first_record); r != 0; r = w(r + param::next)) {
            out.push_back({h(r + param::type), w(r + param::delta), w(r + param::data), w(r + param::more)});
        }
        return out;
    }
    uint32_t last_record(uint32_t pv) { return w(pv + pvoice::env_mixer + env_mixer::last_record); }
    void open(int32_t physical_voices, int32_t parameters) {
        open_synth(physical_voices, parameters);
        game_word(rdram, globals + synth::next_time) = now;
    }
};

TEST_F(VoiceTest, AllocationFromFreeVoicesSendsNoRecords) {
    open(2, 8);
    ASSERT_EQ(allocate(0, 5), 1u);
    uint32_t pv = physical_of(0);
    EXPECT_EQ(pv, physical_voice(1));   // the free list's first is the last in the array
    EXPECT_EQ(w(pv + pvoice::owner), voice(0));
    EXPECT_EQ(w(pv + pvoice::stamp_offset), 0u);
    EXPECT_EQ(h(voice(0) + voice::priority), 5);
    EXPECT_EQ(h(voice(0) + voice::unity), 1);
    EXPECT_EQ(h(voice(0) + voice::effect_bus), 1);
    EXPECT_EQ(list_of(globals + synth::allocated_voices), std::vector<uint32_t>{pv});
    EXPECT_EQ(free_parameters(), 8u);
    EXPECT_TRUE(queued(pv).empty());
}

TEST_F(VoiceTest, WaitingVoicesAreTakenBeforeFreeOnes) {
    open(2, 8);
    allocate(0, 5);
    uint32_t pv = physical_of(0);
    call(synth_free_voice_800123D0, {globals, voice(0)});
    EXPECT_EQ(physical_of(0), 0u);
    EXPECT_EQ(list_of(globals + synth::lame_voices), std::vector<uint32_t>{pv});
    allocate(1, 5);
    EXPECT_EQ(physical_of(1), pv);
}

TEST_F(VoiceTest, StealingTakesTheLastLowestPriorityVoiceAndRampsItOut) {
    open(4, 16);
    const int16_t priorities[] = {5, 3, 3, 7};
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(allocate(i, priorities[i]), 1u);
    }
    // Allocated list order is the reverse of allocation: voices 3, 2, 1, 0. Of the two with
    // priority 3, voice 1's comes later in the list.
    uint32_t victim = physical_of(1);
    ASSERT_EQ(allocate(4, 4), 1u);
    EXPECT_EQ(physical_of(4), victim);
    EXPECT_EQ(physical_of(1), 0u);
    EXPECT_EQ(w(victim + pvoice::owner), voice(4));
    EXPECT_EQ(w(victim + pvoice::stamp_offset), 512u);
    EXPECT_EQ(queued(victim), (std::vector<Record>{{11, now, 0, 448}, {15, now + 512, 0, 0}}));
    EXPECT_EQ(free_parameters(), 14u);

    // The new owner's records are stamped 512 samples late while the old sound ramps out.
    call(synth_set_pitch_80012520, {globals, voice(4), float_bits(1.5f)});
    EXPECT_EQ(w(last_record(victim) + param::delta), now + 512);
    EXPECT_EQ(game_float(rdram, last_record(victim) + param::data), 1.5f);

    // A voice still ramping out is never stolen again: voice 2's is next.
    uint32_t second = physical_of(2);
    ASSERT_EQ(allocate(5, 4), 1u);
    EXPECT_EQ(physical_of(5), second);
    // Nothing at priority 2 or below: no voice, result 0.
    EXPECT_EQ(allocate(6, 2), 0u);
    EXPECT_EQ(physical_of(6), 0u);
}

TEST_F(VoiceTest, FreeingAStolenVoiceWaitsForItsRamp) {
    open(1, 2);
    allocate(0, 5);
    ASSERT_EQ(allocate(1, 5), 1u);   // steals, taking both records
    uint32_t pv = physical_of(1);
    ASSERT_EQ(free_parameters(), 0u);

    // With the pool empty every command is dropped and the free changes nothing.
    call(synth_set_volume_80012480, {globals, voice(1), 100, 0});
    EXPECT_EQ(queued(pv).size(), 2u);
    call(synth_free_voice_800123D0, {globals, voice(1)});
    EXPECT_EQ(physical_of(1), pv);

    // Once a record is back, the free is sent as a type 0 record naming the physical voice.
    game_word(rdram, globals + synth::free_parameters) = 0;
    call(parameter_free_8000C058, {work + 0x6000});
    call(synth_free_voice_800123D0, {globals, voice(1)});
    EXPECT_EQ(physical_of(1), 0u);
    EXPECT_EQ(queued(pv).back(), (Record{0, now + 512, pv, 0}));
    EXPECT_TRUE(list_of(globals + synth::lame_voices).empty());
}

TEST_F(VoiceTest, CommandsWriteTheirRecords) {
    open(2, 16);
    // A voice without a physical voice takes no record.
    call(synth_stop_voice_80012350, {globals, voice(0)});
    EXPECT_EQ(free_parameters(), 16u);

    allocate(0, 5);
    uint32_t pv = physical_of(0);
    const uint32_t wave = work + 0x7000;
    call(synth_set_volume_80012480, {globals, voice(0), 0xFFFF8000, 10000});   // ramp 10 ms: 320 samples
    call(synth_set_pan_80012920, {globals, voice(0), 0x1C8});                  // low byte, not clamped
    call(synth_set_fx_mix_800129B0, {globals, voice(0), 90});
    call(synth_start_voice_80012A60, {globals, voice(0), wave});
    call(synth_stop_voice_80012350, {globals, voice(0)});
    EXPECT_EQ(queued(pv), (std::vector<Record>{{11, now, 0xFFFF8000, 320},
                                              {12, now, 0xC8, 0},
                                              {16, now, 90, 0},
                                              {14, now, wave, 0},
                                              {15, now, 0, 0}}));
    uint32_t start = w(pv + pvoice::env_mixer + env_mixer::first_record);
    for (int i = 0; i < 3; ++i) {
        start = w(start + param::next);   // the fourth record: start
    }
    EXPECT_EQ(h(start + param::unity), 1);

    call(synth_start_voice_params_80012830,
         {globals, voice(0), wave, float_bits(0.75f), 0x12347000, 0x1FF, 0x140, 1000});
    uint32_t r = last_record(pv);
    EXPECT_EQ(h(r + param::type), 13);
    EXPECT_EQ(w(r + param::delta), now);
    EXPECT_EQ(h(r + param::unity), 1);
    EXPECT_EQ(game_float(rdram, r + param::pitch), 0.75f);
    EXPECT_EQ(h(r + param::volume), 0x7000);
    EXPECT_EQ(b(r + param::pan), 0xFF);
    EXPECT_EQ(b(r + param::fx_mix), 0x40);
    EXPECT_EQ(w(r + param::attack), 32u);
    EXPECT_EQ(w(r + param::wave), wave);

    call(synth_set_priority_80012A50, {0, voice(0), 9});
    EXPECT_EQ(h(voice(0) + voice::priority), 9);
}

TEST_F(VoiceTest, PlayersArePushedAtTheHeadDueNow) {
    open(1, 1);
    game_word(rdram, globals + synth::current_time) = 4800;
    call(synth_add_player_80012300, {globals, work + 0x100});
    call(synth_add_player_80012300, {globals, work + 0x200});
    EXPECT_EQ(w(globals + synth::players), work + 0x200);
    EXPECT_EQ(w(work + 0x200 + player::next), work + 0x100);
    EXPECT_EQ(w(work + 0x100 + player::due_time), 4800u);
    call(synth_delete_800122F0, {globals});
    EXPECT_EQ(w(globals + synth::players), 0u);
}

TEST_F(AudioTest, CentsBecomePitchRatiosBySquaring) {
    auto ratio = [&](int32_t cents) {
        call(cents_to_ratio_800127E0, {uint32_t(cents)});
        return ctx.fpr[0].fl;
    };
    EXPECT_EQ(ratio(0), 1.0f);
    EXPECT_EQ(ratio(1), game_float(rdram, cent_up_ratio));
    EXPECT_EQ(ratio(-1), game_float(rdram, cent_down_ratio));
    EXPECT_NEAR(ratio(1200), 2.0f, 1e-4f);
    EXPECT_NEAR(ratio(-2400), 0.25f, 1e-5f);
    // Repeated squaring in single precision: 3 cents is up * (up * up).
    float up = game_float(rdram, cent_up_ratio);
    EXPECT_EQ(ratio(3), up * (up * up));
    // The most negative count ends (the shift is unsigned) and underflows to 0.
    EXPECT_EQ(ratio(INT32_MIN), 0.0f);
}

} // namespace
} // namespace gamecode::audio::testing
