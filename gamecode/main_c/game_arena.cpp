// The game arena and its model bank slots: allocation from either end and release, loading a
// game file into a new slot (or reusing a loaded bank), and a bank's block opened as the whole
// arena until the close reloads the bank and restores the arena.
//
// The game never checks either end against the other; here an allocation or a file that would
// cross the other end, or a load with every slot taken, stops the game with a message rather
// than writing over the blocks in use.
#include <cstdio>
#include <string>

#include "gamecode/boot/loaders.hpp"
#include "gamecode/game_calls.hpp"
#include "gamecode/main_b/model_loading.hpp"
#include "gamecode/main_c/model_banks.hpp"
#include "ozarur/error.hpp"
#include "ozarur/platform/process.hpp"
#include "ozarur/threads.hpp"

using namespace gamecode;
using namespace gamecode::game_arena;
using ozarur::game_byte;
using ozarur::game_half;
using ozarur::game_word;
namespace ml = gamecode::model_loading;

namespace {

constexpr uint32_t file_load_routine = 0x8007'7F20u;
constexpr uint32_t file_load_unpacked_routine = 0x8007'7F84u;
constexpr uint32_t car_model_setup_routine = 0x8007'7CC0u;
constexpr uint32_t display_list_build_routine = 0x8007'76DCu;

[[noreturn]] void stop_game(const std::string& text) {
    ozarur::show_error_message(text);
    ozarur::platform::quick_exit(1);
}

uint32_t free_space(uint8_t* rdram) { return game_word(rdram, arena_high) - game_word(rdram, arena_low); }

uint32_t alloc(uint8_t* rdram, int32_t size, bool top) {
    uint32_t n = pad16(uint32_t(size));
    uint32_t low = game_word(rdram, arena_low);
    uint32_t high = game_word(rdram, arena_high);
    if (size > 0 && n > high - low) {
        char text[160];
        std::snprintf(text, sizeof text, "The game arena has %u bytes free; an allocation of %d bytes from its %s does not fit.",
                      high - low, size, top ? "top" : "bottom");
        stop_game(text);
    }
    if (top) {
        game_word(rdram, arena_high) = high - n;
        game_word(rdram, arena_high_mark) = high - n;
        return high - n;
    }
    game_word(rdram, arena_low) = low + n;   // a negative size gives the newest bottom block back
    return low;
}

int32_t slot_free_find(uint8_t* rdram) {
    for (uint32_t i = 0; i < slot_count; ++i) {
        if (game_word(rdram, ml::slot_address(i) + ml::slot::model_address) == 0) {
            return int32_t(i);
        }
    }
    return -1;
}

int32_t slot_find(uint8_t* rdram, uint32_t id) {
    for (uint32_t i = 0; i < slot_count; ++i) {
        uint32_t s = ml::slot_address(i);
        if (game_word(rdram, s + ml::slot::model_address) != 0 && game_byte(rdram, s + ml::slot::file_index) == (id & 0xFF)) {
            return int32_t(i);
        }
    }
    return -1;
}

[[noreturn]] void stop_file_too_big(uint32_t file, uint32_t size, uint32_t free, bool at_least, bool work_area) {
    char text[240];
    std::snprintf(text, sizeof text, "Model bank file %u (%s%u bytes) does not fit in the game arena's %u free bytes%s.", file,
                  at_least ? "more than " : "", size, free,
                  work_area ? " beside the 12000-byte work area its loader takes from the top" : "");
    stop_game(text);
}

uint32_t file_load(uint8_t* rdram, GameContext* ctx, uint32_t f) {
    GameStackFrame frame(ctx, 0x20);
    uint32_t destination = game_word(rdram, arena_low);
    uint32_t free = free_space(rdram);
    uint32_t source = game_word(rdram, ml::game_file_offsets + 4 * f);
    // A file the override registry redirected is copied as its replacement, whose length the size
    // table holds, whatever loader the index names; the plain loader's decoder takes its work area
    // from the arena's top while it writes the file at the bottom.
    const bool replaced = source >= ml::redirected_address;
    const bool unpacked = !replaced && unpacked_file(f);
    const bool work_area = !replaced && !unpacked;
    const uint32_t room = work_area ? (free > loaders::pool_size ? free - loaders::pool_size : 0) : free;
    if (!unpacked) {
        uint32_t size = game_word(rdram, ml::game_file_sizes + 4 * f);
        if (size > room) {
            stop_file_too_big(f, size, free, false, work_area);
        }
    }
    int32_t slot = slot_free_find(rdram);
    if (slot < 0) {
        char text[120];
        std::snprintf(text, sizeof text, "Model bank file %u cannot be loaded: all %u model bank slots are in use.", f, slot_count);
        stop_game(text);
    }

    uint32_t size;
    if (unpacked_file(f)) {
        loaders::UnpackLimit limit(destination + free);
        set_args(ctx, source, destination);
        call_by_address(rdram, ctx, file_load_unpacked_routine);
        size = v0_u32(ctx);
    } else {
        set_args(ctx, source, destination, 1);
        call_by_address(rdram, ctx, file_load_routine);
        size = v0_u32(ctx);
    }
    if (size > room) {
        stop_file_too_big(f, unpacked ? room : size, free, unpacked, work_area);
    }

    uint32_t s = ml::slot_address(uint32_t(slot));
    game_byte(rdram, s + ml::slot::file_index) = uint8_t(f);
    game_byte(rdram, s + ml::slot::bank) = 0xFF;
    game_byte(rdram, s + ml::slot::mirror_state) = 0;
    game_word(rdram, s + ml::slot::model_address) = alloc(rdram, int32_t(size), false);
    game_word(rdram, s + slot_size_word) = pad16(size);
    return uint32_t(slot) & 0xFF;
}

// The bank set-up takes its slot in a0 and in the caller's stack word sp+0.
void bank_set_up(uint8_t* rdram, GameContext* ctx, uint32_t slot) {
    GameStackFrame frame(ctx, 0x20);
    game_word(rdram, frame.address(0)) = slot;
    set_args(ctx, slot);
    call_by_address(rdram, ctx, car_model_setup_routine);
}

void slot_free(uint8_t* rdram, uint32_t i) {
    uint32_t s = ml::slot_address(i);
    uint32_t block = game_word(rdram, s + ml::slot::model_address);
    if (block == 0) {
        return;
    }
    if (block + pad16(game_word(rdram, s + slot_size_word)) == game_word(rdram, arena_low)) {
        game_word(rdram, arena_low) = block;
        game_byte(rdram, ml::bank_count) = uint8_t(game_byte(rdram, ml::bank_count) - 1);
    }
    game_word(rdram, s + ml::slot::model_address) = 0;
}

void region_open(uint8_t* rdram, uint32_t slot) {
    uint32_t s = ml::slot_address(slot);
    uint32_t block = game_word(rdram, s + ml::slot::model_address);
    game_word(rdram, region_slot) = slot;
    game_word(rdram, region_saved_low) = game_word(rdram, arena_low);
    game_word(rdram, region_base) = block;
    game_word(rdram, arena_low) = block;
    game_word(rdram, region_saved_high) = game_word(rdram, arena_high);
    game_word(rdram, region_saved_mark) = game_word(rdram, arena_high_mark);
    uint32_t end = block + game_word(rdram, s + slot_size_word);
    game_word(rdram, arena_high_mark) = end;
    game_word(rdram, arena_high) = end;
}

} // namespace

extern "C" void arena_noop_a_800834E4(uint8_t*, GameContext*) {}

extern "C" void arena_noop_b_800834EC(uint8_t*, GameContext*) {}

extern "C" void bank_region_close_800834F4(uint8_t* rdram, GameContext* ctx) {
    while (game_half(rdram, tasks_outstanding) != 0) {
        ozarur::wait_host_message_1ms(rdram);
    }
    uint32_t slot = game_word(rdram, region_slot);
    uint32_t s = ml::slot_address(slot);
    {
        GameStackFrame frame(ctx, 0x20);
        set_args(ctx, game_word(rdram, ml::game_file_offsets + 4 * game_byte(rdram, s + ml::slot::file_index)),
                 game_word(rdram, s + ml::slot::model_address));
        call_by_address(rdram, ctx, file_load_unpacked_routine);
    }
    game_byte(rdram, s + ml::slot::mirror_state) = 0;
    bank_set_up(rdram, ctx, slot);
    game_word(rdram, arena_low) = game_word(rdram, region_saved_low);
    game_word(rdram, region_slot) = uint32_t(-1);
    game_word(rdram, arena_high) = game_word(rdram, region_saved_high);
    game_word(rdram, arena_high_mark) = game_word(rdram, region_saved_mark);
}

extern "C" void bank_slot_free_80083600(uint8_t* rdram, GameContext* ctx) { slot_free(rdram, a_u32(ctx, reg::a0)); }

extern "C" void bank_slots_free_by_id_8008366C(uint8_t* rdram, GameContext* ctx) {
    uint32_t id = a_u32(ctx, reg::a0) & 0xFF;
    for (uint32_t i = 0; i < slot_count; ++i) {
        uint32_t s = ml::slot_address(i);
        if (game_word(rdram, s + ml::slot::model_address) != 0 && game_byte(rdram, s + ml::slot::file_index) == id) {
            slot_free(rdram, i);
        }
    }
}

extern "C" void arena_release_800839C8(uint8_t* rdram, GameContext* ctx) {
    uint32_t address = a_u32(ctx, reg::a0);
    if (a_u32(ctx, reg::a2) == 0) {
        game_word(rdram, arena_low) = address;
        return;
    }
    uint32_t top = address + pad16(a_u32(ctx, reg::a1));
    game_word(rdram, arena_high) = top;
    game_word(rdram, arena_high_mark) = top;
}

extern "C" void arena_alloc_80083A0C(uint8_t* rdram, GameContext* ctx) {
    set_reg(ctx, reg::v0, alloc(rdram, a_s32(ctx, reg::a0), a_u32(ctx, reg::a1) != 0));
}

extern "C" void arena_free_space_80087CCC(uint8_t* rdram, GameContext* ctx) { set_reg(ctx, reg::v0, free_space(rdram)); }

// With every slot in use the game returns no slot number; -1 here (the loader stops on it).
extern "C" void bank_slot_free_find_800867D4(uint8_t* rdram, GameContext* ctx) {
    set_reg(ctx, reg::v0, uint32_t(slot_free_find(rdram)));
}

extern "C" void model_bank_noop_80086874(uint8_t*, GameContext*) {}

extern "C" void bank_file_load_8008687C(uint8_t* rdram, GameContext* ctx) {
    set_reg(ctx, reg::v0, file_load(rdram, ctx, a_u32(ctx, reg::s0) & 0xFF));
}

extern "C" void model_bank_slot_find_8008696C(uint8_t* rdram, GameContext* ctx) {
    set_reg(ctx, reg::v0, uint32_t(slot_find(rdram, a_u32(ctx, reg::a0))));
}

extern "C" void model_bank_load_80086A60(uint8_t* rdram, GameContext* ctx) {
    int32_t id = a_s32(ctx, reg::a0);
    bool reload = a_u32(ctx, reg::a1) != 0;
    GameStackFrame frame(ctx, 0x20);
    if (!reload) {
        int32_t found = slot_find(rdram, uint32_t(id));
        if (found >= 0) {
            set_args(ctx, uint32_t(found));
            call_by_address(rdram, ctx, display_list_build_routine);
            set_reg(ctx, reg::v0, uint32_t(found));
            return;
        }
    }
    uint32_t slot = file_load(rdram, ctx, uint32_t(id) & 0xFF);
    uint32_t block = game_word(rdram, ml::slot_address(slot) + ml::slot::model_address);
    if (id >= 75 && id <= 86) {
        game_word(rdram, block_of_ids_75_86) = block;
    } else if (id >= 87 && id <= 110) {
        game_word(rdram, block_of_ids_87_110) = block;
    } else if (id >= 111 && id <= 112) {
        game_word(rdram, block_of_ids_111_112) = block;
    } else {
        bank_set_up(rdram, ctx, slot);
    }
    set_reg(ctx, reg::v0, slot);
}

extern "C" void bank_region_open_80086BE8(uint8_t* rdram, GameContext* ctx) { region_open(rdram, a_u32(ctx, reg::a0)); }

extern "C" void bank_region_open_by_id_80086C74(uint8_t* rdram, GameContext* ctx) {
    int32_t slot = slot_find(rdram, a_u32(ctx, reg::a0));
    if (slot >= 0) {
        region_open(rdram, uint32_t(slot));
    }
}
