// Loading and releasing the front-end overlay.
#include "gamecode/boot/library.hpp"
#include "gamecode/frontend/front_end.hpp"
#include "gamecode/game_calls.hpp"
#include "zarnik/sections.hpp"

using namespace gamecode;
using namespace gamecode::front_end;

extern "C" void front_end_overlay_load_800A62C0(uint8_t* rdram, GameContext* ctx) {
    uint8_t& loaded = ozarur::game_byte(rdram, overlay_loaded_flag);
    if (a_u32(ctx, reg::a0) != 0) {
        if (loaded != 0) {
            return;
        }
        // The menus' heap top lies above the console's 8 MB on this edition.
        ozarur::game_word(rdram, top_heap_last) = extended_heap_top;
        ozarur::game_word(rdram, top_heap_current) = extended_heap_top;
        set_args(ctx, ozarur::game_word(rdram, overlay_rom_address), overlay_vram, 1);
        call_by_address(rdram, ctx, file_load_vram);
        zarnik::load_overlays(overlay_rom, overlay_vram, overlay_code_size);
        front_end_overlay_patch(rdram, ctx);
        set_args(ctx, overlay_bss, overlay_bss_size);
        memory_clear_800064F0(rdram, ctx);
        loaded = 1;
        return;
    }
    if (loaded == 0) {
        return;
    }
    // A heap word left at the overlay's start moves past the overlay's memory.
    for (uint32_t word : {top_heap_last, top_heap_current}) {
        if (ozarur::game_word(rdram, word) == overlay_vram) {
            ozarur::game_word(rdram, word) = 0x803DA800;
        }
    }
    loaded = 0;
}
