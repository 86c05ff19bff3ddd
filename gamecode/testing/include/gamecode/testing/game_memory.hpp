#pragma once
// Game memory for tests and benchmarks of the translated code, and the fixture writer that lays
// values, strings and records out in it through the accessors (so every value reads back as the
// game's big-endian value at its game address).
//
// The bench keeps its own things in a band of game memory that neither the game's records (up
// to 0x80F00000) nor the boot patches use, below where the runtime would load mods.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "ozarur/game_memory.hpp"

namespace gamecode::testing {

namespace bench_memory {
inline constexpr uint32_t fixture_heap = 0x80F0'0000u;      // the fixture allocator's default region
inline constexpr uint32_t fixture_heap_end = 0x80FC'0000u;
inline constexpr uint32_t game_threads = 0x80FC'0000u;      // records and stacks of test game threads
inline constexpr uint32_t stack_top = 0x80FF'0000u;         // the call harness's stack grows down from here
inline constexpr uint32_t fake_entries = 0x80FF'0000u;      // thread-entry keys, never code or data
inline constexpr uint32_t end = 0x8100'0000u;
} // namespace bench_memory

// The process's game memory, reserved once.
uint8_t* game_memory();
// Every usable byte of game memory reads zero again (the pages are given back, so this is cheap).
void clear_game_memory(uint8_t* rdram);

// A bump allocator over a region of game memory; what it hands out is 8-byte aligned unless
// asked otherwise and never overlaps. Running out is a test's mistake and throws.
class FixtureHeap {
public:
    explicit FixtureHeap(uint32_t begin = bench_memory::fixture_heap, uint32_t end = bench_memory::fixture_heap_end)
        : begin_(begin), end_(end), next_(begin) {}
    uint32_t alloc(uint32_t size, uint32_t align = 8);
    void reset() { next_ = begin_; }
    uint32_t used() const { return next_ - begin_; }

private:
    uint32_t begin_, end_, next_;
};

// Fields of one record at a base address: `mem.record(car).u32(0x7E0, 3).f32(0x10, 1.5f)`.
class RecordWriter {
public:
    RecordWriter(uint8_t* rdram, uint32_t base) : rdram_(rdram), base_(base) {}
    uint32_t address(uint32_t offset = 0) const { return base_ + offset; }

    RecordWriter& u8(uint32_t offset, uint8_t value);
    RecordWriter& u16(uint32_t offset, uint16_t value);
    RecordWriter& u32(uint32_t offset, uint32_t value);
    RecordWriter& f32(uint32_t offset, float value);
    RecordWriter& f64(uint32_t offset, double value);
    RecordWriter& words(uint32_t offset, std::initializer_list<uint32_t> values);
    RecordWriter& floats(uint32_t offset, std::initializer_list<float> values);
    RecordWriter& text(uint32_t offset, std::string_view value);  // with its terminating zero

private:
    uint8_t* rdram_;
    uint32_t base_;
};

class GameMemory {
public:
    explicit GameMemory(uint8_t* rdram, FixtureHeap heap = FixtureHeap()) : rdram_(rdram), heap_(heap) {}
    uint8_t* rdram() const { return rdram_; }
    FixtureHeap& heap() { return heap_; }

    // Writing values at game addresses.
    void put_u8(uint32_t address, uint8_t value) { ozarur::game_byte(rdram_, address) = value; }
    void put_u16(uint32_t address, uint16_t value) { ozarur::game_half(rdram_, address) = value; }
    void put_u32(uint32_t address, uint32_t value) { ozarur::game_word(rdram_, address) = value; }
    void put_f32(uint32_t address, float value) { ozarur::game_float(rdram_, address) = value; }
    void put_f64(uint32_t address, double value) { ozarur::game_double(rdram_, address, value); }
    void put_bytes(uint32_t address, const std::vector<uint8_t>& bytes);
    void put_halves(uint32_t address, std::initializer_list<uint16_t> values);
    void put_words(uint32_t address, std::initializer_list<uint32_t> values);
    void put_floats(uint32_t address, std::initializer_list<float> values);
    void put_text(uint32_t address, std::string_view text);  // with its terminating zero
    RecordWriter record(uint32_t base) { return RecordWriter(rdram_, base); }
    // Record i of a table of `stride`-byte records.
    RecordWriter row(uint32_t table, uint32_t stride, uint32_t i) { return record(table + stride * i); }

    // Reading them back.
    uint8_t u8(uint32_t address) const { return ozarur::game_byte(rdram_, address); }
    int8_t s8(uint32_t address) const { return int8_t(u8(address)); }
    uint16_t u16(uint32_t address) const { return ozarur::game_half(rdram_, address); }
    int16_t s16(uint32_t address) const { return int16_t(u16(address)); }
    uint32_t u32(uint32_t address) const { return ozarur::game_word(rdram_, address); }
    int32_t s32(uint32_t address) const { return int32_t(u32(address)); }
    float f32(uint32_t address) const { return ozarur::game_float(rdram_, address); }
    double f64(uint32_t address) const { return ozarur::game_double(rdram_, address); }
    std::vector<uint8_t> bytes(uint32_t address, uint32_t size) const;
    std::vector<uint32_t> words(uint32_t address, uint32_t count) const;
    std::vector<float> floats(uint32_t address, uint32_t count) const;
    std::string text(uint32_t address, uint32_t limit = 4096) const;  // up to the zero

    // Fixture memory from the heap, zero-filled, and the same with values in it.
    uint32_t alloc(uint32_t size, uint32_t align = 8);
    uint32_t new_bytes(const std::vector<uint8_t>& bytes, uint32_t align = 8);
    uint32_t new_halves(std::initializer_list<uint16_t> values);
    uint32_t new_words(std::initializer_list<uint32_t> values);
    uint32_t new_floats(std::initializer_list<float> values);
    uint32_t new_text(std::string_view text);

private:
    uint8_t* rdram_;
    FixtureHeap heap_;
};

// The bit pattern of a float and back, for register and word arguments.
uint32_t float_bits(float value);
float bits_float(uint32_t bits);

} // namespace gamecode::testing
