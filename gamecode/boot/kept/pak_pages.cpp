// The Controller Pak file system's page-chain routines. The runtime replaces the pak file
// operations that would call them, so they only serve calls through the function lookup.
// Their page routines are empty, so the status they pass on is whatever v0 held on entry.
#include "gamecode/boot/kept_routines.hpp"
#include "gamecode/game_calls.hpp"

using namespace gamecode;
using ozarur::game_half;
using ozarur::game_word;

namespace {

constexpr uint16_t end_of_chain = 1;
constexpr uint16_t free_page = 3;

uint16_t& entry(uint8_t* rdram, uint32_t table, uint32_t page) { return game_half(rdram, table + 2 * (page & 0xFF)); }

uint32_t call_page_routine(uint8_t* rdram, GameContext* ctx, GameFunction* routine, uint32_t pak, uint32_t page,
                           uint32_t a2, uint32_t bank) {
    set_args(ctx, pak, page, a2, bank);
    routine(rdram, ctx);
    return v0_u32(ctx);
}

} // namespace

extern "C" void pak_pages_release_8000DA80(uint8_t* rdram, GameContext* ctx) {
    uint32_t pak = a_u32(ctx, reg::a0);
    uint32_t table = a_u32(ctx, reg::a1);
    uint32_t start = a_u32(ctx, reg::a2) & 0xFF;
    uint32_t passed = a_u32(ctx, reg::a3);
    uint32_t sp = a_u32(ctx, reg::sp);
    uint32_t bank = game_word(rdram, sp + 16) & 0xFF;
    uint32_t last_link = game_word(rdram, sp + 20);
    uint32_t flag = game_word(rdram, sp + 24);
    uint32_t first_data_page = game_word(rdram, pak + 0x60);

    uint16_t next = entry(rdram, table, start);
    uint32_t compare_bank = next == end_of_chain ? bank : uint32_t(next >> 8);
    uint32_t limit = compare_bank == 0 ? first_data_page : 1;
    if (next != end_of_chain && (next & 0xFFu) < limit) {
        set_reg(ctx, reg::v0, 3);
        return;
    }
    game_half(rdram, last_link) = next;
    if (flag == 1) {
        entry(rdram, table, start) = free_page;
    }
    uint32_t status = call_page_routine(rdram, ctx, empty_routine_8000DCC8, pak, start, passed, bank);
    if (status != 0 || next == end_of_chain) {
        set_reg(ctx, reg::v0, status);
        return;
    }
    while (next >= first_data_page) {
        uint16_t old = next;
        next = entry(rdram, table, old);
        entry(rdram, table, old) = free_page;
        status = call_page_routine(rdram, ctx, empty_routine_8000DCC8, pak, old & 0xFFu, passed, bank);
        if (status != 0) {
            set_reg(ctx, reg::v0, status);
            return;
        }
        if (uint32_t(next >> 8) != bank) {
            break;
        }
    }
    if (next >= first_data_page && uint32_t(next >> 8) == bank) {
        entry(rdram, table, next) = free_page;
    }
    game_half(rdram, last_link) = next;
    set_reg(ctx, reg::v0, 0);
}

extern "C" void pak_pages_claim_8000E244(uint8_t* rdram, GameContext* ctx) {
    uint32_t pak = a_u32(ctx, reg::a0);
    uint32_t table = a_u32(ctx, reg::a1);
    int32_t wanted = a_s32(ctx, reg::a2);
    uint32_t first_page_word = a_u32(ctx, reg::a3);
    uint32_t sp = a_u32(ctx, reg::sp);
    uint32_t bank = game_word(rdram, sp + 16) & 0xFF;
    uint32_t count_word = game_word(rdram, sp + 20);
    uint32_t last_page_word = game_word(rdram, sp + 24);

    uint32_t first = bank != 0 ? 1 : game_word(rdram, pak + 0x60);
    uint32_t j = first;
    while (j < 128 && entry(rdram, table, j) != free_page) {
        ++j;
    }
    if (j >= 128) {
        game_word(rdram, first_page_word) = 0xFFFFFFFFu;
        set_reg(ctx, reg::v0, 0);
        return;
    }

    GameStackFrame frame(ctx, 0x48);
    uint32_t zero_buffer = frame.address(0x20);
    for (uint32_t i = 0; i < 32; i += 4) {
        game_word(rdram, zero_buffer + i) = 0;
    }
    uint32_t start = j;
    game_word(rdram, count_word) = 1;
    uint32_t previous = j++;
    for (; j < 128 && int32_t(game_word(rdram, count_word)) < wanted; ++j) {
        if (entry(rdram, table, j) != free_page) {
            continue;
        }
        entry(rdram, table, previous) = uint16_t((bank << 8) | j);
        uint32_t status = call_page_routine(rdram, ctx, empty_routine_8000E4A8, pak, previous, zero_buffer, bank);
        if (status != 0) {
            set_reg(ctx, reg::v0, status);
            return;
        }
        previous = j;
        game_word(rdram, count_word) += 1;
    }
    game_word(rdram, first_page_word) = start;
    if (j == 128 && int32_t(game_word(rdram, count_word)) < wanted) {
        game_word(rdram, last_page_word) = previous;
        set_reg(ctx, reg::v0, 0);
        return;
    }
    entry(rdram, table, previous) = end_of_chain;
    uint32_t status = call_page_routine(rdram, ctx, empty_routine_8000E4A8, pak, previous, zero_buffer, bank);
    game_word(rdram, last_page_word) = 0;
    set_reg(ctx, reg::v0, status);
}
