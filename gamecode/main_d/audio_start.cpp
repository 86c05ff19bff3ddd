// The audio start-up.
#include "gamecode/main_d/audio_start.hpp"

#include "boot/audio/audio_common.hpp"
#include "boot/os_calls.hpp"
#include "gamecode/main_d/flow_natives.hpp"
#include "main_d/flow_helpers.hpp"
#include "ozarur/replacements.hpp"

using namespace gamecode;
using namespace gamecode::main_d;
using namespace gamecode::main_d::audio_boot;
using ozarur::game_byte;
using ozarur::game_float;
using ozarur::game_half;
using ozarur::game_word;

namespace {

constexpr uint32_t frame_size = 0x148;
constexpr uint32_t music_bank_slot = 0x144;       // frame word music_banks_hook reads
constexpr uint32_t synth_config = 0x18;           // 0x20-byte record in the frame
constexpr uint32_t player_config = 0x40;          // 0x1C-byte record in the frame

constexpr uint32_t osAiSetFrequency = 0x80009BF0;
constexpr uint32_t audio_heap_init_address = 0x80009960;
constexpr uint32_t bank_file_init_address = 0x80009AA4;
constexpr uint32_t sequence_file_init_address = 0x80009BA8;
constexpr uint32_t audio_init_address = 0x80009DDC;
constexpr uint32_t sequence_player_init_address = 0x8000B5C4;
constexpr uint32_t sequence_player_set_bank_address = 0x8000B750;
constexpr uint32_t sound_player_init_address = 0x8000BD64;

// Every block the game takes from the audio heap is written through at once; a heap that
// cannot give it would send a ROM read to game address 0. Stop with the sound library's
// message instead.
uint32_t audio_block(uint8_t* rdram, GameContext* ctx, uint32_t size) {
    return audio::heap_alloc_or_stop(rdram, ctx, heap_record, 1, int32_t(size));
}

void read_rom(uint8_t* rdram, GameContext* ctx, uint32_t rom, uint32_t destination, uint32_t size) {
    call_args(rdram, ctx, routine::rom_read, rom, destination, size);
}

uint32_t samples_per_frame(uint8_t* rdram, uint32_t rate) {
    float q = float(rate) / float(game_word(rdram, television) == 0 ? 50 : 60);
    int32_t n = trunc_to_s32(q);
    if (q > float(n)) {
        ++n;
    }
    if ((n & 15) != 0) {
        n = (n & ~15) + 16;
    }
    return uint32_t(n);
}

} // namespace

extern "C" void audio_start_800B3B78(uint8_t* rdram, GameContext* ctx) {
    GameStackFrame frame(ctx, frame_size);

    call_args(rdram, ctx, routine::heap_alloc, heap_size, 0);
    game_word(rdram, heap_base) = v0_u32(ctx);
    // The audio heap counts among the lasting start-up blocks.
    game_word(rdram, low_heap_race_mark) = game_word(rdram, low_heap_free);
    game_word(rdram, low_heap_mark) = game_word(rdram, low_heap_free);
    call_args(rdram, ctx, audio_heap_init_address, heap_record, game_word(rdram, heap_base), heap_size);

    uint32_t music_bank = audio_block(rdram, ctx, music_bank_size);
    game_word(rdram, frame.address(music_bank_slot)) = music_bank;
    read_rom(rdram, ctx, music_bank_rom, music_bank, music_bank_size);
    call_args(rdram, ctx, bank_file_init_address, music_bank, music_samples_rom);

    // The header's first eight bytes give the number of sequences; the first block is not
    // given back when the whole header replaces it.
    uint32_t header = audio_block(rdram, ctx, 4);
    game_word(rdram, sequence_file) = header;
    read_rom(rdram, ctx, sequence_header_rom, header, 8);
    uint32_t header_size = uint32_t(int32_t(int16_t(game_half(rdram, header + 2))) * 8 + 4);
    game_word(rdram, sequence_file_size) = header_size;
    header = audio_block(rdram, ctx, header_size);
    game_word(rdram, sequence_file) = header;
    read_rom(rdram, ctx, sequence_header_rom, header, header_size);
    call_args(rdram, ctx, sequence_file_init_address, header, sequence_header_rom);

    game_word(rdram, sequence_data_buffer) = audio_block(rdram, ctx, 0x11000);
    game_byte(rdram, 0x8010BCD9) = 255;
    game_byte(rdram, 0x8010BCD8) = 255;
    game_byte(rdram, 0x800D5441) = 255;
    game_byte(rdram, dma_state) = 0;

    uint32_t config = frame.address(synth_config);
    game_word(rdram, config + 0x00) = 24;
    game_word(rdram, config + 0x04) = 24;
    game_word(rdram, config + 0x08) = 80;
    game_word(rdram, config + 0x10) = routine::sample_read_setup;
    game_byte(rdram, config + 0x1C) = 2;
    call_args(rdram, ctx, osAiSetFrequency, output_rate);
    uint32_t rate = v0_u32(ctx);
    game_word(rdram, config + 0x18) = rate;
    game_word(rdram, config + 0x14) = heap_record;

    uint32_t samples = samples_per_frame(rdram, rate);
    game_word(rdram, frame_samples) = samples;
    game_word(rdram, frame_samples_min) = samples - 16;
    game_word(rdram, frame_samples_max) = samples + 96;
    call_args(rdram, ctx, audio_init_address, audio_globals, config);

    game_word(rdram, list_buffers) = audio_block(rdram, ctx, 0xA000);
    game_word(rdram, list_buffers + 4) = audio_block(rdram, ctx, 0xA000);
    for (uint32_t i = 0; i < 3; ++i) {
        uint32_t record = audio_block(rdram, ctx, 0x80);
        game_word(rdram, frame_records + 4 * i) = record;
        game_half(rdram, record + 0x60) = 2;
        game_word(rdram, record + 0x64) = record;
        game_word(rdram, record) = audio_block(rdram, ctx, game_word(rdram, frame_samples_max) * 4);
    }

    os::create_mesg_queue(rdram, ctx, task_queue, 0x800D03B0, 8);
    os::create_mesg_queue(rdram, ctx, frame_queue, 0x800D0378, 8);
    os::create_mesg_queue(rdram, ctx, dma_queue, 0x800D4E78, 32);
    os::create_thread(rdram, ctx, sound_thread, 3, routine::sound_thread, 0, 0x800D35C8, 12);
    set_args(ctx, sound_thread);
    ozarur::start_thread_if_stopped(rdram, ctx);

    uint32_t players = frame.address(player_config);
    game_word(rdram, players + 0x00) = 24;
    game_word(rdram, players + 0x04) = 700;
    game_byte(rdram, players + 0x08) = 16;
    game_word(rdram, players + 0x0C) = heap_record;
    game_word(rdram, players + 0x10) = 0;
    game_word(rdram, players + 0x14) = 0;
    game_word(rdram, players + 0x18) = 0;
    uint32_t player = audio_block(rdram, ctx, 0x88);
    game_word(rdram, sequence_player) = player;
    call_args(rdram, ctx, sequence_player_init_address, player, players);
    game_word(rdram, sequence_record) = audio_block(rdram, ctx, 0x1C);
    call_args(rdram, ctx, sequence_player_set_bank_address, player, game_word(rdram, music_bank + 4));
    music_banks_hook(rdram, ctx);

    game_word(rdram, sound_player_config) = 16;
    game_word(rdram, sound_player_config + 4) = 128;
    game_word(rdram, sound_player_config + 8) = heap_record;
    call_args(rdram, ctx, sound_player_init_address, game_word(rdram, sound_player_ptr), sound_player_config);

    uint32_t effects = audio_block(rdram, ctx, effects_bank_size);
    game_word(rdram, effects_bank_file) = effects;
    read_rom(rdram, ctx, effects_bank_rom, effects, effects_bank_size);
    call_args(rdram, ctx, bank_file_init_address, effects, effects_samples_rom);
    uint32_t bank = game_word(rdram, effects + 4);
    game_word(rdram, effects_bank) = bank;
    game_word(rdram, effects_first_instrument) = game_word(rdram, bank + 0xC);

    uint32_t table = audio_block(rdram, ctx, 0x20);
    game_word(rdram, channel_table) = table;
    for (uint32_t k = 0; k < 16; ++k) {
        game_half(rdram, table + 2 * k) = 0xFFFF;
    }
    for (uint32_t k = 0; k < 16; ++k) {
        uint32_t node = channel_nodes + 8 * k;
        game_half(rdram, node) = uint16_t(k);
        game_half(rdram, node + 2) = 0xFFFF;
        game_word(rdram, node + 4) = k == 15 ? 0 : node + 8;
    }
    game_word(rdram, channel_head) = channel_nodes;
    game_word(rdram, channel_tail) = channel_nodes + 8 * 15;
    game_byte(rdram, audio_ready) = 1;
}

extern "C" void music_level_full_command_800B41CC(uint8_t* rdram, GameContext* ctx) {
    uint32_t command = a_u32(ctx, reg::a0) | 0x80000000u;
    GameStackFrame frame(ctx, 0x18);
    game_float(rdram, music_level) = 1.0f;
    call_args(rdram, ctx, routine::sound_queue_push, command);
}
