#pragma once
// The audio start-up, once on the main thread at start (unless the word 0x8002309C is set): the
// audio heap from the low game heap, the music bank, sequence header and sound-effect bank read
// from ROM, the output at 22050 Hz, the synthesizer, the sequence and sound-effect players, the
// sound thread (id 3) with its queues, and the sound code's channel chain. `audio_ready` is
// written last: the sound thread does no audio work before it.
#include <cstdint>

#include "ozarur/game_context.hpp"

#ifndef GAMECODE_ROUTINE
#define GAMECODE_ROUTINE(name) extern "C" void name(uint8_t* rdram, ozarur::GameContext* ctx)
#endif

GAMECODE_ROUTINE(audio_start_800B3B78);
GAMECODE_ROUTINE(music_level_full_command_800B41CC);  // a0 = sound command word

namespace gamecode::main_d::audio_boot {
inline constexpr uint32_t heap_record = 0x800D50D0;
inline constexpr uint32_t heap_size = 0x55730;
inline constexpr uint32_t heap_base = 0x800D0468;
inline constexpr uint32_t sequence_file = 0x800D0474;
inline constexpr uint32_t sequence_file_size = 0x800FAE70;
inline constexpr uint32_t sequence_data_buffer = 0x800FAEA8;
inline constexpr uint32_t dma_state = 0x800D35F8;
inline constexpr uint32_t frame_samples = 0x800D39D4;
inline constexpr uint32_t frame_samples_min = 0x800D39B0;
inline constexpr uint32_t frame_samples_max = 0x800D3AD0;
inline constexpr uint32_t list_buffers = 0x800D0198;      // two words
inline constexpr uint32_t frame_records = 0x800D01A0;     // three words
inline constexpr uint32_t sequence_player = 0x800FAEB4;
inline constexpr uint32_t sequence_record = 0x800FAEA0;
inline constexpr uint32_t sound_player_config = 0x800D0480;
inline constexpr uint32_t sound_player_ptr = 0x800BD140;
inline constexpr uint32_t effects_bank_file = 0x800D1DF4;
inline constexpr uint32_t effects_bank = 0x800D1FAC;
inline constexpr uint32_t effects_first_instrument = 0x800D2478;
inline constexpr uint32_t channel_table = 0x800D0C60;
inline constexpr uint32_t channel_nodes = 0x800D3F80;
inline constexpr uint32_t channel_head = 0x800D3F20;
inline constexpr uint32_t channel_tail = 0x800D3F2C;
inline constexpr uint32_t audio_ready = 0x800BD144;
inline constexpr uint32_t audio_globals = 0x800D03D0;
inline constexpr uint32_t task_queue = 0x800D0398;
inline constexpr uint32_t frame_queue = 0x800D0360;
inline constexpr uint32_t dma_queue = 0x800D4E58;
inline constexpr uint32_t sound_thread = 0x800D01B0;
// ROM data.
inline constexpr uint32_t music_bank_rom = 0x007A1170;
inline constexpr uint32_t music_bank_size = 0x7C70;
inline constexpr uint32_t music_samples_rom = 0x007A8DE0;
inline constexpr uint32_t sequence_header_rom = 0x0096A360;
inline constexpr uint32_t effects_bank_rom = 0x0097AE40;
inline constexpr uint32_t effects_bank_size = 0x6340;
inline constexpr uint32_t effects_samples_rom = 0x00981180;
inline constexpr uint32_t output_rate = 22050;
} // namespace gamecode::main_d::audio_boot
