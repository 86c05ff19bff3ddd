#include <map>

#include "player_fixture.hpp"

namespace gamecode::audio::testing {
namespace {

class SeqPlayerTest : public PlayerTest {
protected:
    static constexpr uint32_t p = work + 0x3000;
    static constexpr uint32_t seq_config_record = work + 0x3200;
    static constexpr uint32_t event = work + 0x3300;
    static constexpr uint32_t sequence_record = work + 0x3400;
    static constexpr uint32_t start_marker = work + 0x3440;
    static constexpr uint32_t end_marker = work + 0x3460;
    static constexpr uint32_t midi_file = seq_area;

    void SetUp() override {
        PlayerTest::SetUp();
        open_synth(8, 256);
        game_word(rdram, seq_config_record + seq_config::voice_states) = 8;
        game_word(rdram, seq_config_record + seq_config::events) = 64;
        game_byte(rdram, seq_config_record + seq_config::channels) = 16;
        game_word(rdram, seq_config_record + seq_config::heap) = heap_record;
        call(sequence_player_new_8000B5C4, {p, seq_config_record});
        env = envelope_record(10000, 50000, 20000, 127, 100);
        snd = sound_record(env, key_map_record(0, 127, 60), wave_record());
        inst = instrument_record({snd});
        bank_rec = bank_record({0, inst});
    }
    int32_t run() { return int32_t(call(sequence_player_handler_8000AE2C, {p})); }
    void run_until(int32_t until) {
        for (int guard = 0; int32_t(w(p + seq_player::current_time)) < until && guard < 100000; ++guard) {
            run();
        }
    }
    void give_bank() {
        call(sequence_player_set_bank, {p, bank_rec});
        run();
    }
    void play_without_sequence() {
        call(sequence_player_play_800098D0, {p});
        run();
    }
    // One MIDI message straight to the handler's message routine, the player in s1.
    void midi(uint8_t status, uint8_t b1, uint8_t b2) {
        game_half(rdram, event) = 2;
        game_byte(rdram, event + 8) = status;
        game_byte(rdram, event + 9) = b1;
        game_byte(rdram, event + 10) = b2;
        set_reg(&ctx, reg::s1, p);
        call(midi_message_handle_8000A60C, {event});
    }
    std::vector<uint32_t> notes() { return list_of(p + seq_player::first_voice); }
    uint32_t channel(uint32_t c) { return w(p + seq_player::channels) + channel_state::size * c; }
    float ratio_of(int32_t cents) {
        call(cents_to_ratio_800127E0, {uint32_t(cents)});
        return ctx.fpr[0].fl;
    }
    uint32_t start_record_of(uint32_t s) {
        uint32_t pv = w(s + voice_state::voice + voice::physical);
        for (uint32_t r = w(pv + pvoice::env_mixer + env_mixer::first_record); r != 0; r = w(r)) {
            if (h(r + param::type) == 13) {
                return r;
            }
        }
        return 0;
    }
    void load_midi(const std::vector<uint8_t>& track) {
        std::vector<uint8_t> file = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0, 'M', 'T', 'r', 'k', 0, 0, 0,
                                     uint8_t(track.size())};
        file.insert(file.end(), track.begin(), track.end());
        for (uint32_t i = 0; i < file.size(); ++i) {
            game_byte(rdram, midi_file + i) = file[i];
        }
        call(sequence_new_80009778, {sequence_record, midi_file, uint32_t(file.size())});
    }

    uint32_t env = 0, snd = 0, inst = 0, bank_rec = 0;
};

TEST_F(SeqPlayerTest, AFreshPlayerTicksAndTakesItsBank) {
    EXPECT_EQ(run(), 16000);
    EXPECT_EQ(run(), 16000);
    EXPECT_EQ(w(p + seq_player::usec_per_tick), 488u);
    EXPECT_EQ(h(p + seq_player::volume), 0x7FFF);
    EXPECT_EQ(w(channel(3) + channel_state::instrument), 0u);
    EXPECT_EQ(b(channel(3) + channel_state::pan), 64);

    // The first instrument the bank names goes to every channel; the percussion to 9.
    uint32_t drums = instrument_record({snd}, 90, 30, 7);
    bank_rec = bank_record({0, inst}, drums);
    game_byte(rdram, channel(9) + channel_state::sustain) = 100;
    give_bank();
    EXPECT_EQ(w(p + seq_player::bank), bank_rec);
    EXPECT_EQ(w(channel(0) + channel_state::instrument), inst);
    EXPECT_EQ(b(channel(15) + channel_state::volume), 100);
    EXPECT_EQ(w(channel(9) + channel_state::instrument), drums);
    EXPECT_EQ(b(channel(9) + channel_state::pan), 30);
    EXPECT_EQ(b(channel(9) + channel_state::sustain), 0);
    EXPECT_EQ(game_float(rdram, channel(9) + channel_state::bend_ratio), 1.0f);

    // Program changes within the bank only.
    midi(0xC2, 2, 0);
    EXPECT_EQ(w(channel(2) + channel_state::instrument), inst);
    midi(0xC2, 0, 0);   // an empty slot: ignored rather than read at address 0
    EXPECT_EQ(w(channel(2) + channel_state::instrument), inst);
    midi(0xC2, 1, 0);
    EXPECT_EQ(w(channel(2) + channel_state::instrument), inst);
}

TEST_F(SeqPlayerTest, TempoAndSequenceSetTheTickLength) {
    game_byte(rdram, event + 8) = 0xFF;
    game_byte(rdram, event + 9) = 0x51;
    game_byte(rdram, event + 0x0B) = 0x07;
    game_byte(rdram, event + 0x0C) = 0xA1;
    game_byte(rdram, event + 0x0D) = 0x20;
    game_word(rdram, p + seq_player::usec_per_tick) = 0;
    call(sequence_tempo_event_8000A36C, {event, p});
    EXPECT_EQ(w(p + seq_player::usec_per_tick), 488u);   // no sequence
    load_midi({0x00, 0xFF, 0x2F, 0x00});
    call(sequence_player_set_sequence_80009850, {p, sequence_record});
    run();
    EXPECT_EQ(w(p + seq_player::target), sequence_record);
    EXPECT_EQ(w(p + seq_player::usec_per_tick), 1000u);   // 480000 / 480 per tick
    call(sequence_tempo_event_8000A36C, {event, p});
    EXPECT_EQ(w(p + seq_player::usec_per_tick), 1041u);   // 500000 / 480
    game_byte(rdram, event + 9) = 0x58;                    // another meta type: no change
    call(sequence_tempo_event_8000A36C, {event, p});
    EXPECT_EQ(w(p + seq_player::usec_per_tick), 1041u);
}

TEST_F(SeqPlayerTest, NotesStartWithTheirEnvelopeAndReleaseWithIt) {
    give_bank();
    midi(0x90, 60, 100);   // not playing: dropped
    EXPECT_TRUE(notes().empty());
    play_without_sequence();
    EXPECT_EQ(w(p + seq_player::state), 1u);

    midi(0x90, 60, 100);
    ASSERT_EQ(notes().size(), 1u);
    uint32_t s = notes()[0];
    EXPECT_EQ(b(s + voice_state::key), 60);
    EXPECT_EQ(b(s + voice_state::velocity), 100);
    EXPECT_EQ(game_float(rdram, s + voice_state::pitch), 1.0f);   // key 60 on base key 60
    EXPECT_EQ(b(s + voice_state::gain), 127);
    EXPECT_EQ(b(s + voice_state::tremolo), 127);
    uint32_t r = start_record_of(s);
    ASSERT_NE(r, 0u);
    EXPECT_EQ(w(r + param::pitch), float_bits(1.0f));
    EXPECT_EQ(b(r + param::pan), 64);
    EXPECT_EQ(w(r + param::attack), 320u);
    call(voice_volume_80009FC4, {s, p});
    EXPECT_EQ(h(r + param::volume), int16_t(v0_u32(&ctx)));
    // Its decay step is due at the end of the attack.
    auto queue = pending(p + seq_player::queue);
    EXPECT_NE(std::find(queue.begin(), queue.end(), std::pair<int16_t, int32_t>{6, 10000}), queue.end());

    // Velocity 0 releases it during its attack: the decay step goes, the note end comes.
    midi(0x90, 60, 0);
    EXPECT_EQ(b(s + voice_state::note_phase), 3);
    EXPECT_EQ(b(s + voice_state::envelope_phase), 3);
    queue = pending(p + seq_player::queue);
    EXPECT_EQ(std::count_if(queue.begin(), queue.end(), [](auto e) { return e.first == 6; }), 0);
    EXPECT_NE(std::find(queue.begin(), queue.end(), std::pair<int16_t, int32_t>{5, 20000}), queue.end());
    run_until(int32_t(w(p + seq_player::current_time)) + 40000);
    EXPECT_TRUE(notes().empty());
    EXPECT_EQ(w(s + voice_state::voice + voice::physical), 0u);
}

TEST_F(SeqPlayerTest, PedalHoldsNotesAndEqualKeysFindTheFirst) {
    give_bank();
    play_without_sequence();
    midi(0xB0, 64, 127);
    midi(0x90, 60, 100);
    midi(0x80, 60, 0);
    uint32_t held = notes()[0];
    EXPECT_EQ(b(held + voice_state::note_phase), 4);   // key up, held by the pedal
    EXPECT_NE(b(held + voice_state::envelope_phase), 3);
    midi(0xB0, 64, 0);
    EXPECT_EQ(b(held + voice_state::note_phase), 3);
    EXPECT_EQ(b(held + voice_state::envelope_phase), 3);

    midi(0x91, 64, 90);
    midi(0x91, 64, 80);
    auto all = notes();
    ASSERT_EQ(all.size(), 3u);
    midi(0x81, 64, 0);
    EXPECT_EQ(b(all[1] + voice_state::note_phase), 3);
    EXPECT_EQ(b(all[2] + voice_state::note_phase), 0);
    midi(0xA1, 64, 30);   // key pressure reaches the one still down
    EXPECT_EQ(b(all[2] + voice_state::velocity), 30);
}

TEST_F(SeqPlayerTest, BendsPansAndLevelsOfTheNotes) {
    give_bank();
    play_without_sequence();
    midi(0x90, 62, 127);
    uint32_t s = notes()[0];
    uint32_t pv = w(s + voice_state::voice + voice::physical);
    drop_records(pv);
    midi(0xE0, 0, 0);   // full bend down: -200 cents
    EXPECT_EQ(game_float(rdram, channel(0) + channel_state::bend_ratio), ratio_of(-200));
    midi(0xE0, 0, 64);   // centre
    EXPECT_EQ(game_float(rdram, channel(0) + channel_state::bend_ratio), 1.0f);
    midi(0xB0, 10, 127);
    midi(0xB0, 91, 40);
    midi(0xB0, 7, 50);
    float key_ratio = game_float(rdram, s + voice_state::pitch);
    EXPECT_EQ(key_ratio, ratio_of(200));
    auto got = records_at(pv);
    ASSERT_EQ(got.size(), 5u);
    EXPECT_EQ(got[0], (std::pair<int32_t, uint32_t>{7, float_bits(1.0f * (key_ratio * ratio_of(-200)))}));
    EXPECT_EQ(got[1], (std::pair<int32_t, uint32_t>{7, float_bits(key_ratio)}));
    EXPECT_EQ(got[2], (std::pair<int32_t, uint32_t>{12, 127}));   // 127 + 64 - 64
    EXPECT_EQ(got[3], (std::pair<int32_t, uint32_t>{16, 40}));
    EXPECT_EQ(got[4].first, 11);

    // Levels and pans at their limits.
    game_byte(rdram, s + voice_state::velocity) = 127;
    game_byte(rdram, channel(0) + channel_state::volume) = 127;
    EXPECT_EQ(call(voice_volume_80009FC4, {s, p}), 31505u);
    game_byte(rdram, snd + sound::pan) = 127;
    EXPECT_EQ(call(voice_pan_8000A3E4, {s, p}), 127u);
    game_byte(rdram, snd + sound::pan) = 64;
    game_byte(rdram, channel(0) + channel_state::pan) = 0;
    EXPECT_EQ(call(voice_pan_8000A3E4, {s, p}), 0u);
}

TEST_F(SeqPlayerTest, PlayerVolumeAndChannelPriorityEvents) {
    give_bank();
    play_without_sequence();
    midi(0x90, 60, 127);
    midi(0x91, 61, 127);
    for (uint32_t s : notes()) {
        drop_records(w(s + voice_state::voice + voice::physical));
    }
    call(sequence_player_set_volume, {p, 0x14000});   // the low 16 bits
    // A channel-priority event has no control routine: post it as the game's code would.
    game_half(rdram, event) = 12;
    game_byte(rdram, event + 4) = 3;
    game_byte(rdram, event + 5) = 9;
    call(event_queue_post_800120CC, {p + seq_player::queue, event, 0});
    run();
    EXPECT_EQ(b(channel(3) + channel_state::priority), 9);
    EXPECT_EQ(h(p + seq_player::volume), 0x4000);
    for (uint32_t s : notes()) {
        auto got = records_at(w(s + voice_state::voice + voice::physical));
        ASSERT_EQ(got.size(), 1u);
        call(voice_volume_80009FC4, {s, p});
        EXPECT_EQ(got[0], (std::pair<int32_t, uint32_t>{11, uint32_t(int32_t(int16_t(v0_u32(&ctx))))}));
    }
}

// Oscillator stand-ins: the tremolo starts at 100 and then steps to -5, the vibrato starts at
// 1.5 and steps to 2; every step is 5 ms.
std::vector<std::vector<uint32_t>> oscillator_starts;
std::vector<uint32_t> oscillator_stops;
void oscillator_start(uint8_t* rdram, GameContext* ctx) {
    uint32_t sp = a_u32(ctx, reg::sp);
    oscillator_starts.push_back({a_u32(ctx, reg::a2), a_u32(ctx, reg::a3), ozarur::game_word(rdram, sp + 16),
                                 ozarur::game_word(rdram, sp + 20)});
    bool tremolo = ozarur::game_float(rdram, a_u32(ctx, reg::a1)) == 127.0f;
    ozarur::game_word(rdram, a_u32(ctx, reg::a0)) = tremolo ? 0x7000 : 0x8000;
    ozarur::game_float(rdram, a_u32(ctx, reg::a1)) = tremolo ? 100.0f : 1.5f;
    set_reg(ctx, reg::v0, 5000);
}
void oscillator_update(uint8_t* rdram, GameContext* ctx) {
    ozarur::game_float(rdram, a_u32(ctx, reg::a1)) = a_u32(ctx, reg::a0) == 0x7000 ? -5.0f : 2.0f;
    set_reg(ctx, reg::v0, 5000);
}
void oscillator_stop(uint8_t*, GameContext* ctx) { oscillator_stops.push_back(a_u32(ctx, reg::a0)); }

TEST_F(SeqPlayerTest, TremoloAndVibratoStepUntilTheNoteEnds) {
    zarnik::register_function_at_vram(0x80400400, oscillator_start);
    zarnik::register_function_at_vram(0x80400410, oscillator_update);
    zarnik::register_function_at_vram(0x80400420, oscillator_stop);
    oscillator_starts.clear();
    oscillator_stops.clear();
    game_word(rdram, p + seq_player::osc_start) = 0x80400400;
    game_word(rdram, p + seq_player::osc_update) = 0x80400410;
    game_word(rdram, p + seq_player::osc_stop) = 0x80400420;
    for (uint8_t i = 0; i < 8; ++i) {
        game_byte(rdram, inst + instrument::tremolo_type + i) = uint8_t(i + 1);
    }
    give_bank();
    play_without_sequence();
    midi(0x92, 60, 127);
    uint32_t s = notes()[0];
    EXPECT_EQ(oscillator_starts, (std::vector<std::vector<uint32_t>>{{1, 2, 3, 4}, {5, 6, 7, 8}}));
    EXPECT_EQ(b(s + voice_state::tremolo), 100);
    EXPECT_EQ(game_float(rdram, s + voice_state::vibrato), 1.5f);
    EXPECT_EQ(b(s + voice_state::flags), 3);
    EXPECT_EQ(w(start_record_of(s) + param::pitch), float_bits(1.5f));
    auto queue = pending(p + seq_player::queue);
    EXPECT_EQ(std::count(queue.begin(), queue.end(), std::pair<int16_t, int32_t>{22, 5000}), 1);
    EXPECT_EQ(std::count(queue.begin(), queue.end(), std::pair<int16_t, int32_t>{23, 5000}), 1);

    uint32_t pv = w(s + voice_state::voice + voice::physical);
    drop_records(pv);
    run_until(int32_t(w(p + seq_player::current_time)) + 6000);
    EXPECT_EQ(b(s + voice_state::tremolo), 255);   // a value below zero
    EXPECT_EQ(game_float(rdram, s + voice_state::vibrato), 2.0f);
    auto got = records_at(pv);
    EXPECT_NE(std::find(got.begin(), got.end(), std::pair<int32_t, uint32_t>{7, float_bits(2.0f)}), got.end());
    EXPECT_NE(std::find_if(got.begin(), got.end(), [](auto r) { return r.first == 11; }), got.end());

    midi(0x82, 60, 0);
    run_until(int32_t(w(p + seq_player::current_time)) + 40000);
    EXPECT_TRUE(notes().empty());
    std::sort(oscillator_stops.begin(), oscillator_stops.end());
    EXPECT_EQ(oscillator_stops, (std::vector<uint32_t>{0x7000, 0x8000}));
    queue = pending(p + seq_player::queue);
    EXPECT_EQ(std::count_if(queue.begin(), queue.end(), [](auto e) { return e.first == 22 || e.first == 23; }), 0);
}

TEST_F(SeqPlayerTest, StopReleasesNotesThatWouldOutlastItThenStopsEverything) {
    give_bank();
    play_without_sequence();
    midi(0x90, 60, 100);
    midi(0x90, 61, 100);
    midi(0x90, 62, 100);
    auto all = notes();
    call(voice_release_8000A04C, {p, all[0] + voice_state::voice, 30000});
    call(voice_release_8000A04C, {p, all[1] + voice_state::voice, 80000});
    call(sequence_player_stop_800091C0, {p});
    run();
    EXPECT_EQ(w(p + seq_player::state), 2u);
    auto queue = pending(p + seq_player::queue);
    for (auto& e : queue) {
        e.second += int32_t(w(p + seq_player::next_delta));   // times from the stop
    }
    auto ends = std::count_if(queue.begin(), queue.end(), [](auto e) { return e.first == 5; });
    EXPECT_EQ(ends, 3);   // the 30 ms one kept, the others now end at 50 ms
    EXPECT_EQ(std::count(queue.begin(), queue.end(), std::pair<int16_t, int32_t>{5, 50000}), 2);
    EXPECT_EQ(queue.back().first, 16);

    call(sequence_player_stop_800091C0, {p});   // already stopping: nothing more
    for (int guard = 0; w(p + seq_player::state) != 0 && guard < 100; ++guard) {
        run();
    }
    EXPECT_EQ(w(p + seq_player::state), 0u);
    EXPECT_TRUE(notes().empty());
    EXPECT_LT(w(p + seq_player::current_time), 20000u);   // restarted at the stop's end
}

TEST_F(SeqPlayerTest, LoopsJumpBackTheirCountThenPlayOn) {
    give_bank();
    // Ticks: note 60 on at 0, off at 100; note 62 on at 200, off at 300; end at 400.
    load_midi({0x00, 0x90, 60, 100, 0x64, 0x80, 60, 64, 0x64, 0x90, 62, 100, 0x64, 0x80, 62, 64, 0x64, 0xFF, 0x2F, 0x00});
    call(sequence_new_marker_80009448, {sequence_record, start_marker, 0});
    call(sequence_new_marker_80009448, {sequence_record, end_marker, 200});
    call(sequence_player_set_sequence_80009850, {p, sequence_record});
    call(sequence_player_set_loop_80009890, {p, start_marker, end_marker, 2});
    call(sequence_player_play_800098D0, {p});

    run_until(1000000);
    EXPECT_EQ(w(p + seq_player::state), 0u);   // the end of the sequence stopped the player
    // Every note start left its start record at a voice's mixer (no frame consumed them).
    std::map<uint32_t, int> started;
    for (int32_t i = 0; i < 8; ++i) {
        uint32_t pv = physical_voice(i);
        for (uint32_t r = w(pv + pvoice::env_mixer + env_mixer::first_record); r != 0; r = w(r)) {
            if (h(r + param::type) == 13) {
                started[w(r + param::pitch) == float_bits(1.0f) ? 60 : 62]++;
            }
        }
    }
    EXPECT_EQ(started[60], 3);   // played, then two jumps back
    EXPECT_EQ(started[62], 1);
    EXPECT_EQ(w(p + seq_player::loop_count), 0u);
}

TEST_F(SeqPlayerTest, AnUnknownMetaEventEndsTheChainOfSequenceEvents) {
    give_bank();
    // Note on, then a track name 10 ticks later: the sequence stops being read there.
    load_midi({0x00, 0x90, 60, 100, 0x0A, 0xFF, 0x03, 0x01, 'x', 0x0A, 0x80, 60, 64, 0x00, 0xFF, 0x2F, 0x00});
    call(sequence_player_set_sequence_80009850, {p, sequence_record});
    call(sequence_player_play_800098D0, {p});
    run_until(200000);
    EXPECT_EQ(w(p + seq_player::state), 1u);   // still playing, with nothing more to read
    auto queue = pending(p + seq_player::queue);
    EXPECT_EQ(std::count_if(queue.begin(), queue.end(), [](auto e) { return e.first == 0; }), 0);
    ASSERT_EQ(notes().size(), 1u);
    EXPECT_EQ(b(notes()[0] + voice_state::key), 60);   // its note off was never read
}

TEST_F(SeqPlayerTest, EndlessLoopsNeverCountDown) {
    give_bank();
    load_midi({0x00, 0x90, 60, 100, 0x64, 0x80, 60, 64, 0x64, 0xFF, 0x2F, 0x00});
    call(sequence_new_marker_80009448, {sequence_record, start_marker, 0});
    call(sequence_new_marker_80009448, {sequence_record, end_marker, 0xFFFFFFFF});
    call(sequence_player_set_sequence_80009850, {p, sequence_record});
    call(sequence_player_set_loop_80009890, {p, start_marker, end_marker, uint32_t(-1)});
    call(sequence_player_play_800098D0, {p});
    run_until(2000000);
    EXPECT_EQ(w(p + seq_player::state), 1u);
    EXPECT_EQ(int32_t(w(p + seq_player::loop_count)), -1);
}

} // namespace
} // namespace gamecode::audio::testing
