#include "boot/boot_test_support.hpp"

#include "gamecode/testing/deflate_fixtures.hpp"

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

void seed_deflate_tables() { gamecode::testing::seed_deflate_tables(rdram()); }

} // namespace boot_test
