// The game's DEFLATE decoder against zlib's inflate, and its answers to corrupt streams.
#include <gtest/gtest.h>
#include <zlib.h>

#include <fstream>
#include <iterator>
#include <random>

#include "boot/boot_test_support.hpp"
#include "gamecode/testing/deflate_fixtures.hpp"
#include "gamecode/boot/loaders.hpp"
#include "gamecode/main_d/overlay_list_heap.hpp"
#include "zarnik/sections.hpp"

using namespace boot_test;
using ozarur::game_word;

namespace {

constexpr uint32_t stream_offset = 0x2000;
constexpr uint32_t destination = 0x80400000;

using gamecode::testing::raw_deflate;

std::vector<uint8_t> zlib_inflate(const std::vector<uint8_t>& stream, size_t expected) {
    z_stream z{};
    EXPECT_EQ(inflateInit2(&z, -15), Z_OK);
    std::vector<uint8_t> out(expected + 1);
    z.next_in = const_cast<Bytef*>(stream.data());
    z.avail_in = uInt(stream.size());
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    EXPECT_EQ(inflate(&z, Z_FINISH), Z_STREAM_END);
    out.resize(z.total_out);
    inflateEnd(&z);
    return out;
}

struct LoadResult {
    uint32_t length;
    uint32_t decoder_result;
    std::vector<uint8_t> output;
};

// Runs the game's loader on a stream placed in a fresh cartridge image.
void place_stream(FakeCartridge& cart, const std::vector<uint8_t>& stream) {
    cart.image.assign(stream_offset, 0xEE);
    cart.image.insert(cart.image.end(), stream.begin(), stream.end());
    // Noise after the stream: a damaged stream that runs past its end meets an error soon.
    std::mt19937 rng(uint32_t(stream.size()));
    for (int i = 0; i < 8192; ++i) cart.image.push_back(uint8_t(rng()));
    cart.pending.clear();
    cart.transfer_offsets.clear();
    cart.transfer_targets.clear();
}

LoadResult load(FakeCartridge& cart, const std::vector<uint8_t>& stream, uint32_t read_back) {
    place_stream(cart, stream);
    seed_deflate_tables();
    GameContext ctx = fresh_context();
    uint32_t length = call(deflate_load_800059D4, ctx, {stream_offset, destination, 0});
    // The loader does not report the decoder's result; run the decoder alone for it.
    return {length, 0, read_bytes(destination, read_back)};
}

uint32_t decode_alone(FakeCartridge& cart, const std::vector<uint8_t>& stream) {
    place_stream(cart, stream);
    seed_deflate_tables();
    uint8_t* m = rdram();
    using namespace gamecode::loaders::deflate_globals;
    game_word(m, output_cursor) = destination;
    game_word(m, rom_offset) = stream_offset;
    game_word(m, input_cursor) = gamecode::loaders::input_buffer_a;
    game_word(m, input_end) = gamecode::loaders::input_buffer_a;
    game_word(m, toggle) = 1;
    ozarur::copy_to_game(m, gamecode::loaders::input_buffer_a, cart.image.data() + stream_offset,
                         4096);
    cart.pending[gamecode::loaders::transfer_queue] = 1;
    GameContext ctx = fresh_context();
    call(pool_init_80003EF0, ctx, {gamecode::loaders::fixed_pool_base, 12000});
    return call(deflate_decode_80005838, ctx);
}

std::vector<uint8_t> text_corpus(size_t size) {
    static const char* words[] = {"the ", "car ", "takes ", "corner ", "at ", "full ", "speed ", "and ",
                                  "drifts ", "past ", "a ", "rival ", "\n", "lap ", "time: ", "1'02\"345 "};
    std::mt19937 rng(7);
    std::vector<uint8_t> out;
    while (out.size() < size) {
        const char* w = words[rng() % 16];
        out.insert(out.end(), w, w + std::strlen(w));
    }
    out.resize(size);
    return out;
}

std::vector<uint8_t> random_corpus(size_t size) {
    std::mt19937 rng(11);
    std::vector<uint8_t> out(size);
    for (auto& b : out) b = uint8_t(rng());
    return out;
}

std::vector<uint8_t> own_binary(size_t size) {
    std::ifstream file("/proc/self/exe", std::ios::binary);
    std::vector<uint8_t> out(size);
    file.read(reinterpret_cast<char*>(out.data()), std::streamsize(size));
    out.resize(size_t(file.gcount()));
    return out;
}

// Huffman codes go most significant bit first, everything else least significant bit first.
struct BitWriter {
    std::vector<uint8_t> bytes;
    uint32_t bit = 0;
    void put(uint32_t value, uint32_t n) {
        for (uint32_t i = 0; i < n; ++i) {
            if (bit == 0) bytes.push_back(0);
            bytes.back() |= uint8_t(((value >> i) & 1) << bit);
            bit = (bit + 1) & 7;
        }
    }
    void code(uint32_t value, uint32_t n) {
        for (uint32_t i = n; i-- > 0;) put((value >> i) & 1, 1);
    }
};

} // namespace

TEST(DeflateDecoder, MatchesZlibOnCorpus) {
    FakeCartridge cart;
    struct Case {
        const char* name;
        std::vector<uint8_t> data;
        int level;
        int strategy;
    };
    std::vector<Case> cases = {
        {"text dynamic", text_corpus(100000), 6, Z_DEFAULT_STRATEGY},
        {"text fixed", text_corpus(70000), 6, Z_FIXED},
        {"text stored", text_corpus(70000), 0, Z_DEFAULT_STRATEGY},
        {"random", random_corpus(50000), 6, Z_DEFAULT_STRATEGY},
        {"binary dynamic", own_binary(150000), 6, Z_DEFAULT_STRATEGY},
        {"binary fixed", own_binary(100000), 1, Z_FIXED},
        {"runs", std::vector<uint8_t>(100000, 0x5A), 9, Z_RLE},
        {"huffman only", text_corpus(40000), 6, Z_HUFFMAN_ONLY},
        {"one byte", {0x42}, 6, Z_DEFAULT_STRATEGY},
        {"empty", {}, 6, Z_DEFAULT_STRATEGY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> stream = raw_deflate(c.data, c.level, c.strategy);
        std::vector<uint8_t> reference = zlib_inflate(stream, c.data.size());
        ASSERT_EQ(reference, c.data);
        LoadResult r = load(cart, stream, uint32_t(c.data.size()));
        EXPECT_EQ(r.length, c.data.size());
        EXPECT_TRUE(r.output == reference);
        // The loader collected the completion of the last read it started.
        EXPECT_EQ(cart.pending[gamecode::loaders::transfer_queue], 0);
        EXPECT_EQ(decode_alone(cart, stream), 0u);
    }
}

TEST(DeflateDecoder, ReadsRunOneChunkAheadThroughBothBuffers) {
    FakeCartridge cart;
    std::vector<uint8_t> stream = raw_deflate(random_corpus(10000), 0, Z_DEFAULT_STRATEGY);
    load(cart, stream, 0);
    // The loader's read, then one refill read per 4096 bytes consumed, alternating buffers.
    ASSERT_GE(cart.transfer_offsets.size(), 4u);
    for (size_t i = 0; i < cart.transfer_offsets.size(); ++i) {
        EXPECT_EQ(cart.transfer_offsets[i], stream_offset + 4096 * i);
        EXPECT_EQ(cart.transfer_targets[i], i % 2 == 0 ? 0x800491E0u : 0x8004A1E0u);
    }
}

TEST(DeflateDecoder, TinyStreamStillRefillsIntoSecondBuffer) {
    FakeCartridge cart;
    load(cart, raw_deflate({1, 2, 3}, 6, Z_DEFAULT_STRATEGY), 3);
    ASSERT_EQ(cart.transfer_offsets.size(), 2u);
    EXPECT_EQ(cart.transfer_targets[1], 0x8004A1E0u);
    EXPECT_EQ(cart.transfer_offsets[1], stream_offset + 4096);
}

TEST(DeflateDecoder, CorruptStreams) {
    FakeCartridge cart;
    struct Case {
        const char* name;
        std::vector<uint8_t> stream;
        uint32_t result;
        uint32_t written;
    };
    BitWriter empty_stored;  // final stored block, LEN 0, NLEN 0xFFFF
    empty_stored.put(1, 1), empty_stored.put(0, 2), empty_stored.put(0, 5);
    empty_stored.put(0, 16), empty_stored.put(0xFFFF, 16);
    BitWriter bad_complement;
    bad_complement.put(1, 1), bad_complement.put(0, 2), bad_complement.put(0, 5);
    bad_complement.put(3, 16), bad_complement.put(0x1234, 16);
    BitWriter type3;
    type3.put(1, 1), type3.put(3, 2);
    BitWriter hlit287;
    hlit287.put(1, 1), hlit287.put(2, 2), hlit287.put(30, 5), hlit287.put(0, 5), hlit287.put(0, 4);
    BitWriter invalid_code;  // a fixed block: literal 'A', then length code 286
    invalid_code.put(1, 1), invalid_code.put(1, 2);
    invalid_code.code(0x30 + 'A', 8), invalid_code.code(0xC0 + 6, 8);
    BitWriter long_copy;  // literal 'A', length 258 at distance 1, end of block
    long_copy.put(1, 1), long_copy.put(1, 2);
    long_copy.code(0x30 + 'A', 8), long_copy.code(0xC0 + 5, 8), long_copy.code(0, 5), long_copy.code(0, 7);
    BitWriter no_code_lengths;  // a dynamic header whose code-length code has no lengths at all
    no_code_lengths.put(1, 1), no_code_lengths.put(2, 2), no_code_lengths.put(0, 5), no_code_lengths.put(0, 5);
    no_code_lengths.put(15, 4);
    for (int i = 0; i < 19; ++i) no_code_lengths.put(0, 3);
    BitWriter no_literals;  // code lengths: one code-length symbol (0) of length 1, all lengths 0
    no_literals.put(1, 1), no_literals.put(2, 2), no_literals.put(0, 5), no_literals.put(0, 5), no_literals.put(0, 4);
    no_literals.put(0, 3), no_literals.put(0, 3), no_literals.put(0, 3), no_literals.put(1, 3);
    for (int i = 0; i < 258; ++i) no_literals.code(0, 1);
    std::vector<Case> cases = {
        {"empty stored block", empty_stored.bytes, 0, 0},
        {"no code-length code", no_code_lengths.bytes, 1, 0},
        {"no literal/length code", no_literals.bytes, 1, 0},
        {"stored length check", bad_complement.bytes, 1, 0},
        {"block type 3", type3.bytes, 1, 0},
        {"too many literal codes", hlit287.bytes, 1, 0},
        {"invalid code", invalid_code.bytes, 1, 1},
        {"distance 1, length 258", long_copy.bytes, 0, 259},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decode_alone(cart, c.stream), c.result);
        EXPECT_EQ(game_word(rdram(), gamecode::loaders::deflate_globals::output_cursor) - destination, c.written);
    }
    EXPECT_EQ(read_bytes(destination, 259), std::vector<uint8_t>(259, 'A'));
}

TEST(DeflateDecoder, DamagedStreamsEndWithoutCrashing) {
    FakeCartridge cart;
    std::vector<uint8_t> original = raw_deflate(text_corpus(3000), 9, Z_DEFAULT_STRATEGY);
    std::mt19937 rng(3);
    int failures = 0;
    for (int round = 0; round < 200; ++round) {
        std::vector<uint8_t> stream = original;
        for (int k = 0; k < 3; ++k) stream[rng() % stream.size()] ^= uint8_t(1u << (rng() % 8));
        uint32_t result = decode_alone(cart, stream);
        EXPECT_LE(result, 3u);
        failures += result != 0;
    }
    EXPECT_GT(failures, 0);
}

TEST(DeflateDecoder, PoolFromTheMainSegmentsTopAllocator) {
    FakeCartridge cart;
    zarnik::register_function_at_vram(0x800AF36C, top_alloc_800AF36C);
    zarnik::register_function_at_vram(0x800AF358, top_alloc_reset_800AF358);
    game_word(rdram(), 0x8010C454) = 0x80600000;
    game_word(rdram(), 0x8010C470) = 0x80600000;
    std::vector<uint8_t> data = text_corpus(5000);
    place_stream(cart, raw_deflate(data, 6, Z_DEFAULT_STRATEGY));
    seed_deflate_tables();
    GameContext ctx = fresh_context();
    EXPECT_EQ(call(deflate_load_800059D4, ctx, {stream_offset, destination, 1}), data.size());
    EXPECT_EQ(read_bytes(destination, uint32_t(data.size())), data);
    EXPECT_EQ(game_word(rdram(), 0x800233A4), 0x80600000u - 12000);
    EXPECT_EQ(game_word(rdram(), 0x8010C454), 0x80600000u);
}
