#include "gamecode/testing/game_memory.hpp"

#include <bit>
#include <stdexcept>

#include "ozarur/platform/virtual_memory.hpp"

namespace gamecode::testing {

uint8_t* game_memory() {
    static uint8_t* rdram = [] {
        uint8_t* memory = ozarur::reserve_game_memory();
        if (memory == nullptr) {
            throw std::runtime_error("game memory could not be reserved");
        }
        return memory;
    }();
    return rdram;
}

void clear_game_memory(uint8_t* rdram) {
    if (!ozarur::platform::decommit_memory(rdram, ozarur::game_memory_usable_size)) {
        throw std::runtime_error("game memory could not be cleared");
    }
}

uint32_t FixtureHeap::alloc(uint32_t size, uint32_t align) {
    if (align == 0 || (align & (align - 1)) != 0) {
        throw std::invalid_argument("fixture alignment must be a power of two");
    }
    uint32_t start = (next_ + align - 1) & ~(align - 1);
    if (start < next_ || size > end_ - start) {
        throw std::length_error("the fixture heap is full");
    }
    next_ = start + size;
    return start;
}

RecordWriter& RecordWriter::u8(uint32_t offset, uint8_t value) {
    ozarur::game_byte(rdram_, base_ + offset) = value;
    return *this;
}

RecordWriter& RecordWriter::u16(uint32_t offset, uint16_t value) {
    ozarur::game_half(rdram_, base_ + offset) = value;
    return *this;
}

RecordWriter& RecordWriter::u32(uint32_t offset, uint32_t value) {
    ozarur::game_word(rdram_, base_ + offset) = value;
    return *this;
}

RecordWriter& RecordWriter::f32(uint32_t offset, float value) {
    ozarur::game_float(rdram_, base_ + offset) = value;
    return *this;
}

RecordWriter& RecordWriter::f64(uint32_t offset, double value) {
    ozarur::game_double(rdram_, base_ + offset, value);
    return *this;
}

RecordWriter& RecordWriter::words(uint32_t offset, std::initializer_list<uint32_t> values) {
    for (uint32_t v : values) {
        u32(offset, v);
        offset += 4;
    }
    return *this;
}

RecordWriter& RecordWriter::floats(uint32_t offset, std::initializer_list<float> values) {
    for (float v : values) {
        f32(offset, v);
        offset += 4;
    }
    return *this;
}

RecordWriter& RecordWriter::text(uint32_t offset, std::string_view value) {
    for (char c : value) {
        u8(offset++, uint8_t(c));
    }
    return u8(offset, 0);
}

void GameMemory::put_bytes(uint32_t address, const std::vector<uint8_t>& bytes) {
    ozarur::copy_to_game(rdram_, address, bytes.data(), uint32_t(bytes.size()));
}

void GameMemory::put_halves(uint32_t address, std::initializer_list<uint16_t> values) {
    for (uint16_t v : values) {
        put_u16(address, v);
        address += 2;
    }
}

void GameMemory::put_words(uint32_t address, std::initializer_list<uint32_t> values) { record(address).words(0, values); }

void GameMemory::put_floats(uint32_t address, std::initializer_list<float> values) { record(address).floats(0, values); }

void GameMemory::put_text(uint32_t address, std::string_view text) { record(address).text(0, text); }

std::vector<uint8_t> GameMemory::bytes(uint32_t address, uint32_t size) const {
    std::vector<uint8_t> out(size);
    ozarur::copy_from_game(rdram_, out.data(), address, size);
    return out;
}

std::vector<uint32_t> GameMemory::words(uint32_t address, uint32_t count) const {
    std::vector<uint32_t> out;
    for (uint32_t i = 0; i < count; ++i) {
        out.push_back(u32(address + 4 * i));
    }
    return out;
}

std::vector<float> GameMemory::floats(uint32_t address, uint32_t count) const {
    std::vector<float> out;
    for (uint32_t i = 0; i < count; ++i) {
        out.push_back(f32(address + 4 * i));
    }
    return out;
}

std::string GameMemory::text(uint32_t address, uint32_t limit) const {
    std::string out;
    for (uint32_t i = 0; i < limit; ++i) {
        char c = char(u8(address + i));
        if (c == 0) {
            break;
        }
        out.push_back(c);
    }
    return out;
}

uint32_t GameMemory::alloc(uint32_t size, uint32_t align) {
    uint32_t address = heap_.alloc(size, align);
    for (uint32_t i = 0; i < size; ++i) {
        put_u8(address + i, 0);
    }
    return address;
}

uint32_t GameMemory::new_bytes(const std::vector<uint8_t>& bytes, uint32_t align) {
    uint32_t address = alloc(uint32_t(bytes.size()), align);
    put_bytes(address, bytes);
    return address;
}

uint32_t GameMemory::new_halves(std::initializer_list<uint16_t> values) {
    uint32_t address = alloc(uint32_t(2 * values.size()));
    put_halves(address, values);
    return address;
}

uint32_t GameMemory::new_words(std::initializer_list<uint32_t> values) {
    uint32_t address = alloc(uint32_t(4 * values.size()));
    put_words(address, values);
    return address;
}

uint32_t GameMemory::new_floats(std::initializer_list<float> values) {
    uint32_t address = alloc(uint32_t(4 * values.size()));
    put_floats(address, values);
    return address;
}

uint32_t GameMemory::new_text(std::string_view text) {
    uint32_t address = alloc(uint32_t(text.size() + 1));
    put_text(address, text);
    return address;
}

uint32_t float_bits(float value) { return std::bit_cast<uint32_t>(value); }
float bits_float(uint32_t bits) { return std::bit_cast<float>(bits); }

} // namespace gamecode::testing
