// Save data on small buffers built here: the record code's packing and check, a fresh and a
// damaged save buffer with what each repair resets, the car settings setters and defaults, and
// the best-time lists and their merged table.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "gamecode/main_c/save_data.hpp"
#include "gamecode/testing/game_code_test.hpp"

using namespace gamecode;
using namespace gamecode::testing;
using namespace gamecode::save_data;
namespace reg = ozarur::reg;

namespace {

// --- Record code ---------------------------------------------------------------------------------

constexpr uint32_t code_alphabet_word = 0x800C4394, code_reverse = 0x800C4398, code_pending = 0x800C44A8;
constexpr uint32_t code_byte_count = 0x800C4498, code_cursor = 0x800C44A4, code_buffer = 0x800FAE78;
const std::string alphabet = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";

class RecordCodeTest : public GameCodeTest {
protected:
    void SetUp() override {
        GameCodeTest::SetUp();
        mem.put_u32(code_alphabet_word, mem.new_text(alphabet));
        for (uint32_t i = 0; i < 256; ++i) mem.put_u8(code_reverse + i, 0xFF);
        mem.put_u32(code_pending, 1);
    }
    uint32_t begin(uint32_t n, uint32_t c) { return run(code_begin_8009398C, n, c).v0(); }
    uint32_t write(uint32_t value, uint32_t bits) { return run(code_bits_write_80093510, value, bits).v0(); }
    uint32_t read(uint32_t bits) {
        const uint32_t word = mem.alloc(4, 4);
        mem.put_u32(word, 0xDEADBEEF);
        return run(code_bits_read_800938E0, word, bits).v0() == 1 ? mem.u32(word) : 0xFFFFFFFFu;
    }
    std::string encode() {
        const uint32_t out = mem.alloc(64, 4);
        run(code_text_encode_8009375C, out);
        return mem.text(out);
    }
    uint32_t decode(const std::string& text) { return run(code_text_decode_800935AC, mem.new_text(text)).v0(); }
};

// The game's result code: fields of 1, 1, 5, 20 and 3 bits and eight 9-bit values.
constexpr uint32_t result_fields[][2] = {{1, 1}, {0, 1}, {17, 5}, {654321, 20}, {5, 3}, {300, 9}, {1, 9}, {511, 9},
                                         {0, 9},  {77, 9}, {256, 9}, {3, 9},  {128, 9}};

TEST_F(RecordCodeTest, AResultCodeRoundTripsAndRejectsTamperedTexts) {
    ASSERT_EQ(begin(102, 8), 1u);
    EXPECT_EQ(mem.u16(code_byte_count), 14u);
    for (const auto& f : result_fields) ASSERT_EQ(write(f[0], f[1]), 1u);
    EXPECT_EQ(write(1, 1), 0u) << "the 103rd data bit does not fit";
    const std::string text = encode();
    ASSERT_EQ(text.size(), 22u);
    EXPECT_EQ(text.find_first_not_of(alphabet), std::string::npos);

    ASSERT_EQ(begin(102, 8), 1u);
    ASSERT_EQ(decode(text), 1u);
    for (const auto& f : result_fields) EXPECT_EQ(read(f[1]), f[0]);
    EXPECT_EQ(read(1), 0xFFFFFFFFu) << "reading past the data bits is refused";

    std::string changed = text;
    changed[0] = alphabet[(alphabet.find(text[0]) ^ 1)];   // data bit 0 flips: its weight changes the sum
    std::string outside = text;
    outside[4] = '!';
    for (const std::string& bad : {changed, outside, text + alphabet[3]}) {
        ASSERT_EQ(begin(102, 8), 1u);
        EXPECT_EQ(decode(bad), 0u) << bad;
    }
    EXPECT_EQ(begin(250, 8), 0u);
    EXPECT_EQ(mem.u16(code_byte_count), 33u) << "the refused size stays stored";
    EXPECT_EQ(begin(0, 33), 0u);
}

TEST_F(RecordCodeTest, ChecksumReducesWeightsByTheCheckWidthAndEndsAtThirtyTwoBits) {
    struct Case {
        uint32_t n, c;
        std::initializer_list<uint32_t> set_bits;
        uint32_t sum;
    } const cases[] = {
        {16, 8, {0, 1, 9}, 5},          // 1 + 2 + 2
        {16, 3, {3, 6, 7, 15}, 6},      // 8 -> 1, 64 -> 8 -> 1, 128 -> 16 -> 2 twice
        {16, 1, {2, 5, 7}, 3},          // every weight ends at 1
        {64, 32, {7, 15, 63}, 384},     // nothing reduced: the game's loop never ended here
        {16, 0, {1}, 0},
    };
    for (const Case& k : cases) {
        ASSERT_EQ(begin(k.n, k.c), 1u);
        for (uint32_t bit : k.set_bits) mem.put_u8(code_buffer + bit / 8, uint8_t(mem.u8(code_buffer + bit / 8) | (1u << (bit % 8))));
        EXPECT_EQ(run(code_checksum_80093484).v0(), k.sum) << "c = " << k.c;
    }
    // A 32-bit check round-trips whole (the reader takes whole characters, so n + c is a
    // multiple of 5 as in the game's own code).
    ASSERT_EQ(begin(68, 32), 1u);
    ASSERT_EQ(write(0x89ABCDEF, 32), 1u);
    ASSERT_EQ(write(0x01234567, 32), 1u);
    ASSERT_EQ(write(0xF, 4), 1u);
    const std::string text = encode();
    EXPECT_EQ(text.size(), 20u);
    ASSERT_EQ(begin(68, 32), 1u);
    ASSERT_EQ(decode(text), 1u);
    EXPECT_EQ(read(32), 0x89ABCDEFu);
    EXPECT_EQ(mem.u16(code_cursor), 32u);
}

// --- Save buffers ------------------------------------------------------------------------------

const std::vector<uint8_t> new_signature = {'V', 'S', 'K', 'S', 'A', 'V', 'E', '1'};
const std::vector<uint8_t> repaired_signature = {'V', 'S', 'K', 'F', 'I', 'X', 'E', 'D'};
constexpr float default_floats[] = {0.75f, 1.25f, 0.125f};

uint8_t sum(const GameMemory& mem, uint32_t address, uint32_t count) {
    uint8_t s = 0;
    for (uint32_t i = 0; i < count; ++i) s = uint8_t(s + mem.u8(address + i));
    return s;
}

std::set<uint32_t> marked_blocks(const GameMemory& mem) {
    std::set<uint32_t> blocks;
    for (uint32_t i = 0; i < 136 * 8; ++i) {
        if (mem.u8(change_bitmap + i / 8) & (1u << (i % 8))) blocks.insert(i);
    }
    return blocks;
}

class SaveBufferTest : public GameCodeTest {
protected:
    void SetUp() override {
        GameCodeTest::SetUp();
        mem.put_bytes(signature_new, new_signature);
        mem.put_bytes(signature_repaired, repaired_signature);
        for (uint32_t k = 0; k < race_option_count; ++k) mem.put_u8(race_options + k, uint8_t(40 + k));
        mem.put_u16(settings_words[0], 0x0102);
        mem.put_u16(settings_words[1], 0x0304);
        for (uint32_t c = 0; c < car_count; ++c) {
            for (uint32_t k = 0; k < 4; ++k) mem.put_u8(car_defaults::paint[k] + c, uint8_t((c + 3 * k) & (k == 2 ? 7 : 31)));
            for (uint32_t k = 0; k < 6; ++k) mem.put_u8(car_defaults::bytes[k] + c, uint8_t(10 * k + c));
            for (uint32_t k = 0; k < 3; ++k) mem.put_f32(car_defaults::floats[k] + 4 * c, default_floats[c % 3]);
        }
        mem.put_bytes(working_profiles + profile_size + identity_copy, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    }
    void reset(uint32_t p) { call(save_buffer_reset_800980BC).reg(reg::s2, p).run(); }
    uint32_t check(uint32_t p, bool repair) {
        return call(save_buffer_check_80098190).reg(reg::s7, p).reg(reg::s5, repair ? 0x101 : 0x100).run().v0();
    }
    // Every checksum of the layout, as the write-back leaves them.
    void seal(uint32_t p) {
        auto put_sum = [&](uint32_t at, uint32_t count) { mem.put_u8(at, sum(mem, at + 1, count)); };
        put_sum(buffer(p), 63);
        for (uint32_t j = 0; j < profile_count; ++j) {
            const uint32_t q = profile(p, j);
            put_sum(q, 51);
            put_sum(q + best_times - 1, 440);
            for (uint32_t i = 0; i < 12; ++i) put_sum(q + records + 32 * i, 31);
            put_sum(q + stats, 19);
            for (uint32_t i = 0; i < 2; ++i) put_sum(q + blocks + 0x60 * i, 95);
            for (uint32_t c = 0; c < car_count; ++c) put_sum(car_entry(q, c), 12);
        }
    }
    // A used buffer: two profiles in use with data in every area, every checksum right.
    void write_used_buffer(uint32_t p) {
        reset(p);
        for (uint32_t j : {1u, 3u}) {
            const uint32_t q = profile(p, j);
            run(profile_init_80097FCC, q, 1u);
            for (uint32_t i = 0x038; i < profile_size; i += 7) mem.put_u8(q + i, uint8_t(i * 13 + j));
            for (uint32_t c = 0; c < car_count; ++c) mem.put_u8(car_entry(q, c) + 7, uint8_t(200 + c));
        }
        seal(p);
        mem.put_bytes(change_bitmap, std::vector<uint8_t>(136, 0));
    }
};

TEST_F(SaveBufferTest, AFreshBufferFailsItsHeaderSumUntilWrittenBack) {
    mem.put_u8(buffer_loaded + 1, 1);
    mem.put_u8(change_bitmap + 40, 0xFF);   // a block of buffer 1
    reset(1);
    const uint32_t b = buffer(1);
    EXPECT_EQ(mem.bytes(b + 1, 8), new_signature);
    EXPECT_EQ(mem.u8(b + 9), version);
    EXPECT_EQ(mem.u8(b + header_options + 26), 66u);
    EXPECT_EQ(mem.u8(b + header_settings), 0x02u);
    EXPECT_EQ(mem.u8(b + header_settings + 1), 0x04u);
    EXPECT_EQ(mem.u8(b), 0u);
    EXPECT_EQ(mem.u8(buffer_loaded + 1), 0u);
    EXPECT_TRUE(marked_blocks(mem).empty()) << "a reset buffer counts as written";

    const auto fresh = mem.bytes(b, buffer_size);
    EXPECT_EQ(check(1, false), 1u);
    EXPECT_EQ(mem.bytes(b, buffer_size), fresh) << "without the repair flag nothing is written";
    seal(1);
    EXPECT_EQ(check(1, false), 0u);

    // All zeros: version 0 re-creates the buffer, which is then marked whole.
    EXPECT_EQ(check(2, false), 1u);
    EXPECT_EQ(mem.u8(buffer(2) + 9), 0u);
    EXPECT_EQ(check(2, true), 1u);
    EXPECT_EQ(mem.u8(buffer(2) + 9), version);
    EXPECT_EQ(mem.u8(buffer_loaded + 2), 1u);
    EXPECT_EQ(marked_blocks(mem).size(), blocks_per_buffer);
    EXPECT_EQ(*marked_blocks(mem).begin(), 2 * blocks_per_buffer);
}

TEST_F(SaveBufferTest, EachDamagedAreaIsRepairedAlone) {
    const uint32_t q = profile(0, 3);
    struct Case {
        const char* area;
        uint32_t damaged_byte;      // flipped
        uint32_t first, count;      // what the repair rewrites (0 count: nothing reported)
    } const cases[] = {
        {"header", buffer(0) + 0x0C, buffer(0) + 1, 0x26},
        {"identity", q + 0x10, q, profile_size},
        {"best times", q + 0x100, q + best_times, 440},
        {"record 4", q + records + 32 * 4 + 9, q + records + 32 * 4 + 1, 31},
        {"record 15 (no sum)", q + records + 32 * 15 + 9, 0, 0},
        {"statistics", q + stats + 3, q + stats + 1, 19},
        {"second block", q + blocks + 0x60 + 50, q + blocks + 0x61, 95},
        {"car 7 entry", car_entry(q, 7) + 6, car_entry(q, 0), 13 * car_count},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.area);
        write_used_buffer(0);
        mem.put_u8(k.damaged_byte, uint8_t(mem.u8(k.damaged_byte) ^ 0x21));
        const auto before = mem.bytes(buffer(0), buffer_size);
        EXPECT_EQ(check(0, true), k.count == 0 ? 0u : 1u);
        const auto after = mem.bytes(buffer(0), buffer_size);
        for (uint32_t i = 0; i < buffer_size; ++i) {
            const uint32_t a = buffer(0) + i;
            if (a < k.first || a >= k.first + k.count) {
                ASSERT_EQ(after[i], before[i]) << "byte " << std::hex << i << " outside the repaired area";
            }
        }
        for (uint32_t block : marked_blocks(mem)) {
            const uint32_t a = buffers + 32 * block;
            EXPECT_TRUE(a + 32 > k.first && a < k.first + k.count) << "block " << block << " marked";
        }
    }
    // What the repairs left: a cleared area, a profile no longer in use, the defaults again.
    write_used_buffer(0);
    mem.put_u8(q + 0x20, 0x55);
    mem.put_u8(q + 0x200, 0x55);
    mem.put_u8(car_entry(q, 20) + 4, 0x55);
    EXPECT_EQ(check(0, true), 1u);
    EXPECT_EQ(mem.u8(q + 1) & 1, 0u);
    EXPECT_EQ(mem.u8(q + chosen_car), 22u);
    EXPECT_EQ(mem.bytes(q + best_times, 440), std::vector<uint8_t>(440, 0));
    EXPECT_EQ(mem.u8(car_entry(q, 20) + 7), 50u) << "every car's settings back to the defaults";
    EXPECT_EQ(mem.u8(car_entry(profile(0, 1), 20) + 7), 220u) << "the other profile keeps its settings";
    EXPECT_EQ(check(0, false), 1u) << "repairs leave the sums to the write-back";
}

TEST_F(SaveBufferTest, ANewProfileTakesItsIdentityAndTheDefaults) {
    const uint32_t q = profile(2, 0);
    mem.put_bytes(q, std::vector<uint8_t>(profile_size, 0xEE));
    run(profile_init_80097FCC, q, 1u);
    EXPECT_EQ(mem.u8(q + 1), 1u);
    EXPECT_EQ(mem.bytes(q + identity_copy, 9), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(mem.u8(q + chosen_car), 22u);
    EXPECT_EQ(mem.u8(q + chosen_car + 1), 0x80u);
    EXPECT_EQ(mem.u8(q + 0x100), 0u);
    // Car 0: 0.75 -> 75, 0, 0; car 1: 1.25 -> 125, 50, 50; car 2: 0.125 -> 12.5 and -62.5, ties to even.
    const std::vector<uint8_t> floats[3] = {{75, 0, 0}, {125, 50, 50}, {12, uint8_t(-62), uint8_t(-62)}};
    for (uint32_t c = 0; c < 3; ++c) {
        const uint32_t e = car_entry(q, c);
        EXPECT_EQ(mem.bytes(e + 10, 3), floats[c]) << "car " << c;
        EXPECT_EQ(mem.bytes(e + 4, 6), (std::vector<uint8_t>{uint8_t(c), uint8_t(10 + c), uint8_t(20 + c), uint8_t(30 + c),
                                                              uint8_t(40 + c), uint8_t(50 + c)}));
        EXPECT_EQ(mem.u8(e), sum(mem, e + 1, 12));
    }
    // Paint of car 5: component 0 = 5, 1 = 8, style = 11 & 7, 2 = 14.
    const uint32_t e = car_entry(q, 5);
    const uint32_t packed = mem.u8(e + 1) | (mem.u8(e + 2) << 8);
    EXPECT_EQ((packed >> 5) & 31, 5u);
    EXPECT_EQ((packed >> 10) & 31, 8u);
    EXPECT_EQ(mem.u8(e + 3) & 7, 3u);
    EXPECT_EQ(mem.u8(e + 3) >> 3, 14u);
    EXPECT_EQ(marked_blocks(mem).size(), profile_size / 32) << "the whole profile";
}

TEST_F(SaveBufferTest, SettersAndPackersMarkOnlyWhatTheyWrite) {
    write_used_buffer(1);
    const uint32_t q = profile(1, 3);
    const uint32_t e = car_entry(q, 9);
    struct Case {
        GameFunction* setter;
        uint32_t offset;
        uint8_t before;
        uint32_t value;
        uint8_t after;
    } setters[] = {
        {car_setting_set_e4_8009781C, 4, 0, 0x1F4, 0xF4},  {car_setting_set_e5_800977D0, 5, 0, 7, 7},
        {car_setting_set_e6_80097784, 6, 0, 8, 8},         {car_setting_set_e7_80097738, 7, 0, 9, 9},
        {car_setting_set_e8_800976EC, 8, 0, 10, 10},       {car_setting_set_e9_800976A0, 9, 0, 11, 11},
        {car_setting_set_e10_80097654, 10, 0, 12, 12},     {car_setting_set_e11_80097608, 11, 0, 13, 13},
        {car_setting_set_e12_800975BC, 12, 0, 14, 14},     {car_paint_set_1_800979C0, 2, 0xFF, 31, 0x7F},
        {car_paint_set_2_800978AC, 3, 0x05, 0x1F, 0xFD},   {car_paint_style_set_80097934, 3, 0xF8, 0x0E, 0xFE},
    };
    for (const Case& k : setters) {
        mem.put_u8(e + k.offset, k.before);
        mem.put_bytes(change_bitmap, std::vector<uint8_t>(136, 0));
        const uint8_t checksum = mem.u8(e);
        run(k.setter, q, 0x109u, uint32_t(k.value));
        EXPECT_EQ(mem.u8(e + k.offset), k.after) << "offset " << k.offset;
        EXPECT_EQ(marked_blocks(mem), std::set<uint32_t>{(e + k.offset - buffers) / 32}) << "offset " << k.offset;
        EXPECT_EQ(mem.u8(e), checksum) << "the entry's sum waits for the write-back";
    }
    // Component 0 spans two bytes.
    mem.put_bytes(e + 1, {0x00, 0x00});
    mem.put_bytes(change_bitmap, std::vector<uint8_t>(136, 0));
    run(car_paint_set_0_80097A5C, q, 9u, 0x1Fu);
    EXPECT_EQ(mem.bytes(e + 1, 2), (std::vector<uint8_t>{0xE0, 0x03}));
    EXPECT_EQ(marked_blocks(mem).size(), (e + 1) / 32 == (e + 2) / 32 ? 1u : 2u);

    // The chosen car keeps its top bits; the flag its low ones.
    mem.put_bytes(q + chosen_car, {0xE0, 0x7F});
    run(profile_car_set_80097F8C, q + chosen_car, 0x2Du);
    run(profile_flag_bit7_set_80097F48, q + chosen_car, 3u);
    EXPECT_EQ(mem.bytes(q + chosen_car, 2), (std::vector<uint8_t>{0xED, 0xFF}));

    // A sum already right writes nothing; the header sync writes only what changed.
    mem.put_bytes(change_bitmap, std::vector<uint8_t>(136, 0));
    mem.put_u8(e, sum(mem, e + 1, 12));
    run(save_block_checksum_update_80096EE0, 12u, 0u, 0u, e);
    EXPECT_TRUE(marked_blocks(mem).empty());
    EXPECT_EQ(run(byte_sum_80096E68, 0u, e).v0(), 0u);
    mem.put_u8(race_options + 3, 0x99);
    call(save_header_sync_80096F78).reg(reg::s0, 1).run();
    EXPECT_EQ(mem.u8(buffer(1) + header_options + 3), 0x99u);
    EXPECT_EQ(marked_blocks(mem), std::set<uint32_t>{blocks_per_buffer});
}

// --- Best times --------------------------------------------------------------------------------

uint16_t packed(uint32_t m, uint32_t s, uint32_t h) { return uint16_t(m << 13 | s << 7 | h); }

class BestTimesTest : public SaveBufferTest {};

TEST_F(BestTimesTest, TimesArePackedRankedAndInserted) {
    const uint32_t list = profile_time(profile(0, 0), 1, 5, 0);
    struct Store {
        uint32_t m, s, h;
        uint16_t expected;
    } stores[] = {{8, 0, 0, 0xFDE3}, {200, 1, 1, 0xFDE3}, {7, 59, 99, 0xFDE3}, {1, 70, 130, packed(1, 6, 2)}};
    for (const Store& k : stores) {
        mem.put_bytes(change_bitmap, std::vector<uint8_t>(136, 0));
        run(best_time_store_80094A40, list, k.m, k.s, k.h);
        EXPECT_EQ(mem.u16(list), k.expected);
        EXPECT_EQ(marked_blocks(mem), std::set<uint32_t>{(list - buffers) / 32});
    }

    const uint32_t times = mem.alloc(10, 2);
    struct Rank {
        std::initializer_list<uint16_t> list;
        uint32_t m, s, h;
        int32_t place;
    } ranks[] = {
        {{packed(0, 59, 99), packed(1, 0, 0), 0, 0, 0}, 1, 0, 0, 1},    // an equal time goes first
        {{packed(0, 10, 0), packed(0, 11, 0), packed(0, 12, 0), packed(0, 13, 0), packed(0, 14, 0)}, 0, 14, 1, -1},
        {{packed(0, 10, 0), 0, 0, 0, 0}, 0, 0, 0, -1},                   // no time at all
        {{packed(2, 0, 5), 0, 0, 0, 0}, 1, 59, 99, 0},
        {{packed(1, 5, 5), 0, 0, 0, 0}, 1, 5, 6, 1},
    };
    for (const Rank& k : ranks) {
        mem.put_halves(times, k.list);
        EXPECT_EQ(run(best_time_rank_80094B2C, k.m, k.s, k.h, times).v0_s32(), k.place);
    }

    const uint32_t owners = mem.new_bytes({1, 2, 3, 4, 5});
    mem.put_halves(times, {10, 20, 30, 40, 50});
    auto insert = [&](uint32_t place, uint32_t owner) {
        call(best_time_insert_80094A98).reg(reg::s3, times).reg(reg::s4, owners).reg(reg::s5, place)
            .reg(reg::s6, 0).reg(reg::s7, 0).reg(reg::fp, 7).caller_word(28, 0x100 | owner).run();
    };
    insert(4, 9);
    EXPECT_EQ(mem.bytes(owners, 5), (std::vector<uint8_t>{1, 2, 3, 4, 9}));
    insert(1, 8);
    EXPECT_EQ(mem.bytes(owners, 5), (std::vector<uint8_t>{1, 8, 2, 3, 4}));
    EXPECT_EQ(mem.u16(times + 2), 7u);
    EXPECT_EQ(mem.u16(times + 8), 40u);
}

TEST_F(BestTimesTest, RebuildMergesProfilesInUseAroundTheGamesOwnEntries) {
    // Track 3, direction 1: the game's own entries (owners 20, 21) and stale profile entries.
    const uint32_t record = best_times_record(1, 3);
    mem.put_bytes(record, {5, 20, 7, 21, 0xFF});
    mem.put_halves(record + table_times, {packed(0, 50, 0), packed(1, 0, 0), packed(1, 1, 0), packed(1, 30, 0), 0});
    reset(0);
    reset(2);
    const uint32_t a = profile(0, 1), b = profile(2, 4), unused = profile(2, 0);
    mem.put_u8(a + 1, 1);
    mem.put_u8(b + 1, 1);
    mem.put_halves(profile_time(a, 1, 3, 0), {packed(0, 59, 0), packed(1, 40, 0), 0, 0, 0});
    mem.put_halves(profile_time(b, 1, 3, 0), {packed(1, 0, 0), 0, 0, 0, 0});
    mem.put_halves(profile_time(unused, 1, 3, 0), {packed(0, 1, 0), 0, 0, 0, 0});
    mem.put_halves(profile_time(a, 0, 3, 0), {packed(0, 33, 0), 0, 0, 0, 0});

    run(best_times_rebuild_80094BFC);
    EXPECT_EQ(mem.bytes(record, 5), (std::vector<uint8_t>{1, 14, 20, 21, 1}));
    EXPECT_EQ(mem.u16(record + table_times), packed(0, 59, 0));
    EXPECT_EQ(mem.u16(record + table_times + 2), packed(1, 0, 0));
    EXPECT_EQ(mem.u16(record + table_times + 4), packed(1, 0, 0)) << "the equal game entry comes after";
    EXPECT_EQ(mem.u16(record + table_times + 8), packed(1, 40, 0));
    EXPECT_EQ(mem.u8(best_times_record(0, 3)), 1u) << "the other direction has its own list";
    EXPECT_EQ(mem.u8(best_times_record(0, 4)), 0xFFu) << "owner 0 is a profile's and goes";
}

} // namespace
