#include "boot/boot_test_support.hpp"

#include <cstring>

#include "ozarur/game_memory.hpp"
#include "zarnik/sections.hpp"

namespace boot_test {

using ozarur::game_byte;
using ozarur::game_half;
using ozarur::game_word;

uint8_t* rdram() {
    static uint8_t* memory = ozarur::reserve_game_memory();
    if (memory == nullptr) {
        throw std::runtime_error("game memory could not be reserved");
    }
    return memory;
}

GameContext fresh_context(uint32_t sp) {
    GameContext ctx;
    ozarur::reset_context(ctx);
    ozarur::set_gpr32(ctx, ozarur::reg::sp, sp);
    return ctx;
}

uint32_t call(GameFunction* routine, GameContext& ctx, std::initializer_list<uint32_t> args) {
    int n = 0;
    for (uint32_t a : args) {
        set_arg(ctx, n++, a);
    }
    routine(rdram(), &ctx);
    return v0(ctx);
}

void write_bytes(uint32_t address, const std::vector<uint8_t>& bytes) {
    ozarur::copy_to_game(rdram(), address, bytes.data(), uint32_t(bytes.size()));
}

std::vector<uint8_t> read_bytes(uint32_t address, uint32_t size) {
    std::vector<uint8_t> bytes(size);
    ozarur::copy_from_game(rdram(), bytes.data(), address, size);
    return bytes;
}

void write_text(uint32_t address, const char* text) {
    ozarur::copy_to_game(rdram(), address, text, uint32_t(std::strlen(text) + 1));
}

std::string read_text(uint32_t address) {
    std::string text;
    while (char c = char(game_byte(rdram(), address++))) {
        text.push_back(c);
    }
    return text;
}

FakeCartridge* FakeCartridge::current = nullptr;

namespace {

void fake_pi_start_dma(uint8_t* memory, GameContext* ctx) {
    FakeCartridge& cart = *FakeCartridge::current;
    uint32_t sp = uint32_t(ctx->gpr[ozarur::reg::sp]);
    uint32_t offset = uint32_t(ctx->gpr[ozarur::reg::a3]) & 0x0FFFFFFF;
    uint32_t target = game_word(memory, sp + 16);
    uint32_t size = game_word(memory, sp + 20);
    uint32_t queue = game_word(memory, sp + 24);
    for (uint32_t i = 0; i < size; ++i) {
        uint64_t at = uint64_t(offset) + i;
        game_byte(memory, target + i) = at < cart.image.size() ? cart.image[at] : 0;
    }
    cart.transfer_offsets.push_back(offset);
    cart.transfer_targets.push_back(target);
    cart.pending[queue]++;
    ozarur::set_gpr32(*ctx, ozarur::reg::v0, 0);
}

void fake_recv_mesg(uint8_t* memory, GameContext* ctx) {
    FakeCartridge& cart = *FakeCartridge::current;
    uint32_t queue = uint32_t(ctx->gpr[ozarur::reg::a0]);
    uint32_t out = uint32_t(ctx->gpr[ozarur::reg::a1]);
    uint32_t flags = uint32_t(ctx->gpr[ozarur::reg::a2]);
    int& count = cart.pending[queue];
    if (count == 0) {
        if (flags == 1) {
            throw std::runtime_error("a receive would block for ever");
        }
        ozarur::set_gpr32(*ctx, ozarur::reg::v0, 0xFFFFFFFFu);
        return;
    }
    --count;
    if (out != 0) {
        game_word(memory, out) = 0;
    }
    ozarur::set_gpr32(*ctx, ozarur::reg::v0, 0);
}

void fake_nothing(uint8_t*, GameContext*) {}

} // namespace

FakeCartridge::FakeCartridge() {
    current = this;
    zarnik::register_function_at_vram(0x80006590, fake_pi_start_dma);
    zarnik::register_function_at_vram(0x800066A0, fake_recv_mesg);
    zarnik::register_function_at_vram(0x80006440, fake_nothing);
    zarnik::register_function_at_vram(0x800063C0, fake_nothing);
}

FakeCartridge::~FakeCartridge() { current = nullptr; }

void seed_deflate_tables() {
    uint8_t* m = rdram();
    static const uint32_t order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    static const uint16_t length_base[31] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27, 31,
                                             35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258, 0,  0};
    static const uint16_t length_extra[31] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2,
                                              3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0, 99, 99};
    static const uint16_t distance_base[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,
                                               33,  49,  65,  97,  129, 193,  257,  385,  513,  769,
                                               1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
    static const uint16_t distance_extra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                                6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
    for (uint32_t i = 0; i < 19; ++i) game_word(m, 0x8001AAA0 + 4 * i) = order[i];
    for (uint32_t i = 0; i < 31; ++i) game_half(m, 0x8001AAEC + 2 * i) = length_base[i];
    for (uint32_t i = 0; i < 31; ++i) game_half(m, 0x8001AB2C + 2 * i) = length_extra[i];
    for (uint32_t i = 0; i < 30; ++i) game_half(m, 0x8001AB6C + 2 * i) = distance_base[i];
    for (uint32_t i = 0; i < 30; ++i) game_half(m, 0x8001ABA8 + 2 * i) = distance_extra[i];
    for (uint32_t i = 0; i < 17; ++i) game_half(m, 0x8001ABE4 + 2 * i) = uint16_t((1u << i) - 1);
    game_word(m, 0x8001AC08) = 9;
    game_word(m, 0x8001AC0C) = 6;
}

} // namespace boot_test
