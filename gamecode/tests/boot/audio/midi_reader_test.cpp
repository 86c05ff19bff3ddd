#include "audio_fixture.hpp"

namespace gamecode::audio::testing {
namespace {

class MidiReaderTest : public AudioTest {
protected:
    static constexpr uint32_t file = work + 0x1000;
    static constexpr uint32_t seq = work;
    static constexpr uint32_t ev = work + 0x100;
    static constexpr uint32_t mark = work + 0x200;

    void put_bytes(uint32_t at, const std::vector<uint8_t>& bytes) {
        for (size_t i = 0; i < bytes.size(); ++i) {
            game_byte(rdram, at + uint32_t(i)) = bytes[i];
        }
    }
    static std::vector<uint8_t> track_events() {
        return {
            0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,   // tempo 500000 at 0
            0x00, 0x90, 0x40, 0x7F,                     // note on at 0
            0x60, 0x40, 0x00,                           // running status, at 96
            0x00, 0xC5, 0x10,                           // program change: one data byte
            0x83, 0x00, 0xB0, 0x07, 0x64,               // delta 384: controller at 480
            0x30, 0xFF, 0x2F, 0x00,                     // end of track at 528
        };
    }
    uint32_t track_start() const { return file + 22; }
    uint32_t file_length() const { return 22 + uint32_t(track_events().size()); }

    void load(uint16_t format = 0) {
        std::vector<uint8_t> image = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, uint8_t(format), 0, 1, 0, 0x60,
                                      'M', 'T', 'r', 'k', 0, 0, 0, uint8_t(track_events().size())};
        auto events = track_events();
        image.insert(image.end(), events.begin(), events.end());
        put_bytes(file, image);
        call(sequence_new_80009778, {seq, file, uint32_t(image.size())});
    }
    void next() { call(sequence_next_event_800092C4, {seq, ev}); }
    uint32_t pointer() { return w(seq + sequence::read_pointer); }
};

TEST_F(MidiReaderTest, HeaderIsCheckedAndTheTrackFound) {
    load();
    EXPECT_EQ(w(seq + sequence::track_start), track_start());
    EXPECT_EQ(pointer(), track_start());
    EXPECT_EQ(h(seq + sequence::division), 96);
    EXPECT_EQ(game_float(rdram, seq + sequence::quarter_per_tick), float(1.0 / 96.0));
    EXPECT_EQ(w(seq + sequence::length), file_length());

    // A format-1 file stops just past the format field and leaves the track start alone.
    game_word(rdram, seq + sequence::track_start) = 0xAAAA;
    game_half(rdram, seq + sequence::running_status) = 0x90;
    load(1);
    EXPECT_EQ(pointer(), file + 10);
    EXPECT_EQ(w(seq + sequence::track_start), 0xAAAAu);
    EXPECT_EQ(h(seq + sequence::running_status), 0);
    EXPECT_EQ(w(seq + sequence::last_ticks), 0u);
}

TEST_F(MidiReaderTest, EventsAreReadWithRunningStatus) {
    load();
    struct Expected { int16_t type; uint32_t delta; uint8_t status, data1, data2; uint32_t ticks; int16_t running; };
    const Expected expected[] = {
        {3, 0, 0xFF, 0x51, 0x03, 0, 0},
        {1, 0, 0x90, 0x40, 0x7F, 0, 0x90},
        {1, 0x60, 0x90, 0x40, 0x00, 96, 0x90},
        {1, 0, 0xC5, 0x10, 0x00, 96, 0xC5},
        {1, 384, 0xB0, 0x07, 0x64, 480, 0xB0},
        {4, 0x30, 0xFF, 0x2F, 0x00, 528, 0},
    };
    for (const Expected& e : expected) {
        next();
        EXPECT_EQ(h(ev + 0x00), e.type);
        EXPECT_EQ(w(ev + 0x04), e.delta);
        EXPECT_EQ(b(ev + 0x08), e.status);
        EXPECT_EQ(b(ev + 0x09), e.data1);
        EXPECT_EQ(b(ev + 0x0A), e.data2);
        EXPECT_EQ(w(seq + sequence::last_ticks), e.ticks);
        EXPECT_EQ(h(seq + sequence::running_status), e.running);
        if (e.type == 3) {
            EXPECT_EQ(b(ev + 0x0B), 0x07);
            EXPECT_EQ(b(ev + 0x0C), 0xA1);
            EXPECT_EQ(b(ev + 0x0D), 0x20);
        }
        if (e.status == 0xC5) {
            EXPECT_EQ(pointer(), track_start() + 17);   // the byte after the program stays unread
        }
    }
    EXPECT_EQ(pointer(), file + file_length());
}

TEST_F(MidiReaderTest, OtherMetaEventsWriteNothingAndClearRunningStatus) {
    put_bytes(file, {0x00, 0x90, 0x40, 0x7F, 0x00, 0xFF, 0x03, 0x02, 'a', 'b'});
    game_word(rdram, seq + sequence::read_pointer) = file;
    next();
    std::vector<uint8_t> before(16), after(16);
    ozarur::copy_from_game(rdram, before.data(), ev, 16);
    next();
    ozarur::copy_from_game(rdram, after.data(), ev, 16);
    EXPECT_EQ(before, after);
    EXPECT_EQ(h(seq + sequence::running_status), 0);
    EXPECT_EQ(pointer(), file + 7);   // the meta length and data are not skipped
}

TEST_F(MidiReaderTest, VariableLengthQuantities) {
    const std::pair<std::vector<uint8_t>, uint32_t> cases[] = {
        {{0x7F}, 127}, {{0x81, 0x80, 0x00}, 16384}, {{0x83, 0x00}, 384}, {{0xFF, 0xFF, 0xFF, 0x7F}, 0x0FFFFFFF}};
    for (const auto& [bytes, value] : cases) {
        put_bytes(file, bytes);
        game_word(rdram, seq + sequence::read_pointer) = file;
        EXPECT_EQ(call(sequence_read_var_length_80009278, {seq}), value);
        EXPECT_EQ(pointer(), file + uint32_t(bytes.size()));
    }
    put_bytes(file, {0xFF, 0xFE, 0x12, 0x34, 0x56, 0x78});
    game_word(rdram, seq + sequence::read_pointer) = file;
    EXPECT_EQ(int32_t(call(sequence_read_s16_80009748, {seq})), -2);
    EXPECT_EQ(call(sequence_read_u32_800096F8, {seq}), 0x12345678u);
}

TEST_F(MidiReaderTest, MarkersPointAtTheFirstEventAtOrAfterTheirTime) {
    load();
    next();
    next();   // the sequence is somewhere in the middle
    const uint32_t saved_pointer = pointer();

    call(sequence_new_marker_80009448, {seq, mark, 0});
    EXPECT_EQ(w(mark + marker::read_pointer), track_start());
    EXPECT_EQ(w(mark + marker::current_ticks), 0u);
    EXPECT_EQ(pointer(), saved_pointer);

    call(sequence_new_marker_80009448, {seq, mark, 96});
    EXPECT_EQ(w(mark + marker::read_pointer), track_start() + 11);
    EXPECT_EQ(w(mark + marker::last_ticks), 0u);
    EXPECT_EQ(w(mark + marker::current_ticks), 96u);
    EXPECT_EQ(h(mark + marker::running_status), 0x90);
    EXPECT_EQ(pointer(), saved_pointer);
    EXPECT_EQ(w(seq + sequence::last_ticks), 0u);
    EXPECT_EQ(h(seq + sequence::running_status), 0x90);

    // Jumping to the marker replays the running-status note.
    call(sequence_set_location_8000924C, {seq, mark});
    next();
    EXPECT_EQ(b(ev + 0x08), 0x90);
    EXPECT_EQ(b(ev + 0x0A), 0x00);
    EXPECT_EQ(w(seq + sequence::last_ticks), 96u);

    call(sequence_new_marker_80009448, {seq, mark, 0xFFFFFFFF});
    EXPECT_EQ(w(mark + marker::read_pointer), file + file_length());
    EXPECT_EQ(w(mark + marker::last_ticks), 528u);
    EXPECT_EQ(w(mark + marker::current_ticks), 528u);
    EXPECT_EQ(h(mark + marker::running_status), 0);
}

TEST_F(MidiReaderTest, LocationsPeeksAndTicks) {
    load();
    call(sequence_get_location_80009230, {seq, mark});
    next();
    next();
    next();
    EXPECT_EQ(call(sequence_get_ticks_80009268, {seq}), 96u);
    call(sequence_set_location_8000924C, {seq, mark});
    EXPECT_EQ(pointer(), track_start());
    EXPECT_EQ(w(seq + sequence::last_ticks), 0u);

    const uint32_t word = work + 0x300;
    game_word(rdram, seq + sequence::read_pointer) = track_start() + 17;
    EXPECT_EQ(call(sequence_peek_delta_800096A0, {seq, word}), 1u);
    EXPECT_EQ(w(word), 384u);
    EXPECT_EQ(pointer(), track_start() + 17);
    game_word(rdram, word) = 7;
    game_word(rdram, seq + sequence::read_pointer) = file + file_length();
    EXPECT_EQ(call(sequence_peek_delta_800096A0, {seq, word}), 0u);
    EXPECT_EQ(w(word), 7u);
}

TEST_F(MidiReaderTest, TicksAndSecondsConvertAtTheTempo) {
    load();
    EXPECT_EQ(call(sequence_seconds_to_ticks_80009568, {seq, float_bits(1.0f), 500000}), 192u);
    EXPECT_EQ(call(sequence_seconds_to_ticks_80009568, {seq, float_bits(-0.5f), 500000}), 0xFFFFFFFFu);
    call(sequence_ticks_to_seconds_8000964C, {seq, 192, 500000});
    EXPECT_EQ(ctx.fpr[0].fl, 1.0f);
}

} // namespace
} // namespace gamecode::audio::testing
