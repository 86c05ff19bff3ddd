#pragma once
// The game's sample DMA cache (main segment A): the routine the synthesizer's load filters use
// to reach wave data in cartridge space, its set-up hook named in the synth configuration, and
// the per-frame reset the audio thread runs.
#include <cstdint>

#include "ozarur/game_context.hpp"

// a0 = cartridge address, a1 = byte count, a2 = DMA state (not used); v0 = physical address of
// those bytes in one of 32 buffers of 2048 bytes, loaded by a cartridge DMA on a miss.
// (Kept before under the name `sample_dma`.)
extern "C" void sample_dma_fetch_80061A88(uint8_t* rdram, ozarur::GameContext* ctx);
// s4 = DMAs started since the last frame (the caller loads it there): collects their
// completions and frees the buffers not used for two frames.
extern "C" void sample_dma_frame_reset_800630D8(uint8_t* rdram, ozarur::GameContext* ctx);
// a0 = heap, a1 = count, a2 = size; v0 = block or 0 (`audio_heap_alloc` with a0 = a1 = 0).
extern "C" void audio_heap_take_80063C74(uint8_t* rdram, ozarur::GameContext* ctx);
// a0 = address of the word that receives the DMA state; builds the pool once; v0 = 0x80061A88.
// (Kept before under the name `sample_dma_setup`.)
extern "C" void sample_dma_init_80063CAC(uint8_t* rdram, ozarur::GameContext* ctx);

namespace gamecode::sample_dma {
inline constexpr uint32_t state = 0x800D35F8;        // +0 u8 pool built, +4 first used, +8 first free
inline constexpr uint32_t records = 0x800D3690;      // 32 records of 20 bytes
inline constexpr uint32_t record_size = 20;
inline constexpr uint32_t record_count = 32;
inline constexpr uint32_t frame_counter = 0x800D3940;
inline constexpr uint32_t dma_count = 0x800BD148;
inline constexpr uint32_t io_messages = 0x800D4B48;  // 32 records of 24 bytes
inline constexpr uint32_t completion_queue = 0x800D4E58;
inline constexpr uint32_t audio_heap = 0x800D50D0;
inline constexpr uint32_t buffer_size = 0x800;
inline constexpr uint32_t fetch_routine = 0x80061A88;
// The console routine that starts a cartridge transfer, as the runtime replaces it.
inline constexpr uint32_t pi_start_dma = 0x80006590;
namespace rec { inline constexpr uint32_t rom = 0x08, last_used = 0x0C, buffer = 0x10; }
}
