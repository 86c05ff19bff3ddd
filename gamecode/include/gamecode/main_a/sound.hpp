#pragma once
// The game's sound system (main segment A): the sound command ring and the music command queue
// that every game thread writes, the audio thread that empties them and builds one audio frame
// per retrace, the effect voices and engine sounds it drives on the sound player, the requests
// the race and the front end make (one-shot, looping and modulated effects, positional
// emitters), and music control.
//
// Threads: the producers (ring, queue, requests) run on any game thread and take the sound lock
// around each ring command; the effect voices, engine sounds and the ring's consumer run on the
// audio thread only. Every routine returns at once while `audio_off` is set; those that start or
// change a sound or the music also while `audio_stopping` is set (the stop requests still work).
#include <cstdint>

#include "gamecode/main_a/sample_dma.hpp"
#include "ozarur/game_context.hpp"

#ifndef GAMECODE_ROUTINE
#define GAMECODE_ROUTINE(name) extern "C" void name(uint8_t* rdram, ozarur::GameContext* ctx)
#endif

// --- Sound command ring and music command queue ------------------------------------------------
GAMECODE_ROUTINE(sound_command_lock_release_8005DF04);
GAMECODE_ROUTINE(sound_ring_append_8005DF30);          // a0 = word; the caller holds the lock
GAMECODE_ROUTINE(sound_command_nop_8005DF90);
GAMECODE_ROUTINE(sound_command_lock_acquire_8005DF98);
GAMECODE_ROUTINE(sound_command_push_locked_8005E008);  // a0 = word
GAMECODE_ROUTINE(sound_command_stop_locked_8005E098);  // a0 = effect code
GAMECODE_ROUTINE(sound_command_send_8005E130);         // a0 = code; bit 14 asks for a stop
GAMECODE_ROUTINE(sound_effect_request_8005E250);       // a0 = code (a1, a2 ignored); v0 = 0
GAMECODE_ROUTINE(music_queue_push_80062F50);           // a0 = music command
GAMECODE_ROUTINE(music_queue_stop_80062FA4);
GAMECODE_ROUTINE(sound_stop_all_80062FC4);
GAMECODE_ROUTINE(sound_stop_nop_a_800630C8);
GAMECODE_ROUTINE(sound_stop_nop_b_800630D0);

// --- Audio thread ------------------------------------------------------------------------------
// Game thread 3's body: one frame per retrace message, the ring and one music command per message.
GAMECODE_ROUTINE(audio_thread_main_800631A4);

// --- Music control -----------------------------------------------------------------------------
GAMECODE_ROUTINE(music_volume_value_80061C10);          // v0 = the music volume
GAMECODE_ROUTINE(music_volume_apply_80061C58);
GAMECODE_ROUTINE(music_nop_80061CE8);
GAMECODE_ROUTINE(loader_lock_take_80061CF0);            // a0 = wait; v0 = 1 when held
GAMECODE_ROUTINE(sequence_load_request_80061DA0);       // a0 = cartridge, a1 = destination, a2 = song
GAMECODE_ROUTINE(music_stop_80061E10);
GAMECODE_ROUTINE(music_sequence_play_80061E68);         // a0 = song, a1 = loops; v0 = 0 busy, 1 started, 2 playing
GAMECODE_ROUTINE(music_sequence_play_once_80062074);
GAMECODE_ROUTINE(music_sequence_play_forward_80062094);

// --- Effect voices (audio thread) --------------------------------------------------------------
GAMECODE_ROUTINE(effects_volume_value_800620B4);        // v0 = the effects volume
GAMECODE_ROUTINE(effect_voices_stop_800620EC);
GAMECODE_ROUTINE(voice_stop_code_8006219C);             // a0 = code, 0x7FFF every voice
GAMECODE_ROUTINE(effect_voice_start_80062264);          // a0 = code
GAMECODE_ROUTINE(voice_play_or_set_volume_80062848);    // a0 = code, a1 = volume
GAMECODE_ROUTINE(voice_play_or_set_pitch_volume_80062974);  // a0 = code, a1 = pitch word, a2 = volume word

// --- Engine sounds -----------------------------------------------------------------------------
GAMECODE_ROUTINE(engine_volume_compute_800624E4);       // a0 = voice, a1 = load index, a2 = speed index
GAMECODE_ROUTINE(engine_pitch_compute_80062598);        // a0 = result address, a1 = sound j, a2 = player; f0
GAMECODE_ROUTINE(engine_level_indices_80062640);        // a0, a1 = index words, a2 = player
GAMECODE_ROUTINE(engine_sounds_begin_800626FC);         // a0 = player (audio thread)
GAMECODE_ROUTINE(engine_sounds_update_80062CC4);        // audio thread, per message
GAMECODE_ROUTINE(engine_params_store_80064F70);         // a0 = speed, a1 = load, a2 = player
GAMECODE_ROUTINE(engine_params_from_car_800650DC);      // a0 = car record, a1 = player
GAMECODE_ROUTINE(engine_params_from_car_b_80065234);
GAMECODE_ROUTINE(physics_snapshot_flag_clear_8006525C);

// --- Sound effect requests ---------------------------------------------------------------------
GAMECODE_ROUTINE(sound_stub_args_a_800645CC);
GAMECODE_ROUTINE(sound_stub_args_b_800645E0);
GAMECODE_ROUTINE(sound_effect_play_80064908);           // a0 = request code

// --- Looping and modulated sound requests ------------------------------------------------------
GAMECODE_ROUTINE(looping_sound_stop_800645F4);          // a0 = code
GAMECODE_ROUTINE(loop_sound_stop_80064704);
GAMECODE_ROUTINE(loop_sound_set_8006472C);              // a0 = code, a1 = volume factor (f32 bits)
GAMECODE_ROUTINE(loop_sound_set_a_80064890);
GAMECODE_ROUTINE(loop_sound_set_b_800648CC);
GAMECODE_ROUTINE(modulated_sound_set_80065E10);         // a0 = code, a1 = pitch, a2 = volume; v0 = slot
GAMECODE_ROUTINE(modulated_sound_stop_80065FAC);        // a0 = code
GAMECODE_ROUTINE(tyre_channel_combine_800660CC);        // a0 = channel, a1 = tone, a2 = level, a3 = player
GAMECODE_ROUTINE(sound_channel_clear_80066284);         // a0 = channel record
GAMECODE_ROUTINE(car_sound_channels_silence_80066298);  // a0 = car index

// --- Positional sound emitters -----------------------------------------------------------------
GAMECODE_ROUTINE(sound_emitters_update_80064AE4);       // a0, a1, a2 = listener x, y, z

namespace gamecode::sound {

inline constexpr uint32_t audio_off = 0x8002'309Cu;           // u32
inline constexpr uint32_t audio_stopping = 0x800D'2924u;      // u8
inline constexpr uint32_t audio_ready = 0x800B'D144u;         // u8

// Sound command ring and its lock.
inline constexpr uint32_t ring_entries = 0x800D'3E98u;        // 64 x u16
inline constexpr uint32_t ring_write = 0x800D'3E88u;          // u16
inline constexpr uint32_t ring_read = 0x800D'3E44u;           // u16
inline constexpr uint32_t ring_size = 64;
inline constexpr uint32_t sound_lock = 0x800D'3E48u;
inline constexpr uint32_t sound_lock_slot = 0x800D'3E8Cu;
inline constexpr uint32_t sound_lock_created = 0x800B'CBBCu;  // u8

// Music command queue.
inline constexpr uint32_t music_entries = 0x800D'4AD0u;       // 16 x u32
inline constexpr uint32_t music_write = 0x800D'4418u;         // u16
inline constexpr uint32_t music_read = 0x800D'43A8u;          // u16
inline constexpr uint32_t music_size = 16;
inline constexpr uint32_t music_stop_command = 0x4000'0000u;

// Tables the stop-all request resets.
inline constexpr uint32_t engine_kind = 0x800D'56F8u;         // u32[2]
inline constexpr uint32_t engine_started = 0x800D'5708u;      // u32[2]
inline constexpr uint32_t modulated_slots = 0x800D'4038u;     // 6 x {s16 code, s16 volume, s16 pitch}
inline constexpr uint32_t looping_slots = 0x800D'4278u;       // 6 x s16
inline constexpr uint32_t slot_count = 6;

// Audio thread.
inline constexpr uint32_t frame_queue = 0x800D'0360u;
inline constexpr uint32_t reply_queue = 0x800D'0398u;
inline constexpr uint32_t info_records = 0x800D'01A0u;        // 3 x u32
inline constexpr uint32_t command_lists = 0x800D'0198u;       // 2 x u32
inline constexpr uint32_t list_selector = 0x800B'D14Cu;       // u32
inline constexpr uint32_t frame_size = 0x800D'39D4u;          // s32 samples
inline constexpr uint32_t smallest_frame = 0x800D'39B0u;      // s32
inline constexpr uint32_t scheduler = 0x8002'30A0u;
inline constexpr uint32_t synth_globals = 0x800D'03D0u;
inline constexpr uint32_t fade_active = 0x800D'3DE8u;         // s16
inline constexpr uint32_t fade_volume = 0x800D'3DF2u;         // s16
inline constexpr uint32_t music_fade = 0x800B'D150u;          // f32
inline constexpr uint32_t music_volume_setting = 0x800D'5773u;   // s8, 40 full
inline constexpr uint32_t music_command_scale = 0x800C'F6CCu; // f32

// Music control.
inline constexpr uint32_t sequence_loaded = 0x8010'BCD8u;     // u8, 0xFF none
inline constexpr uint32_t sequence_requested = 0x8010'BCD9u;  // u8
inline constexpr uint32_t sequence_started = 0x800D'5441u;    // u8
inline constexpr uint32_t sequence_player = 0x800F'AEB4u;     // u32
inline constexpr uint32_t song_table = 0x800D'0474u;          // u32: +2 s16 count, 8 bytes a song from +4
inline constexpr uint32_t load_source = 0x800F'5440u;
inline constexpr uint32_t load_destination = 0x800F'5460u;
inline constexpr uint32_t load_number = 0x800F'9550u;
inline constexpr uint32_t sequence_length = 0x800F'AE70u;
inline constexpr uint32_t sequence_data = 0x800F'AEA8u;
inline constexpr uint32_t sequence_loop_count = 0x8010'BCC8u;
inline constexpr uint32_t sequence_load_queue = 0x800E'BE20u;
inline constexpr uint32_t loader_lock = 0x800D'3AD8u;
inline constexpr uint32_t loader_lock_slot = 0x800D'3DECu;
inline constexpr uint32_t loader_lock_created = 0x800B'CBB8u;
inline constexpr uint32_t music_value_scale = 0x800C'F6ACu;
inline constexpr uint32_t music_apply_scale = 0x800C'F6B0u;

// Effect voices.
inline constexpr uint32_t sound_player = 0x800B'D140u;        // u32
inline constexpr uint32_t sound_id_table = 0x800D'0C60u;      // u32: address of 16 x s16
inline constexpr uint32_t effects_instrument = 0x800D'2478u;  // u32
inline constexpr uint32_t last_sound_record = 0x800D'2734u;
inline constexpr uint32_t voice_slots = 0x800D'3F80u;         // 16 x {s16 index, s16 code, u32 next}
inline constexpr uint32_t voice_slot_count = 16;
inline constexpr uint32_t voice_head = 0x800D'3F20u;
inline constexpr uint32_t voice_tail = 0x800D'3F2Cu;
inline constexpr uint32_t effect_table = 0x800B'CBD4u;        // 117 x 12 bytes, +0 f32 base pitch
inline constexpr uint32_t effect_count = 117;
inline constexpr uint32_t pitch_override = 0x800B'D154u;      // f32, -1.0 none
inline constexpr uint32_t volume_override = 0x800B'D158u;     // s16, -1 none
inline constexpr uint32_t effects_volume_setting = 0x800D'5774u;  // s8
inline constexpr uint32_t engine_volume_setting = 0x800D'577Au;   // s8
inline constexpr uint32_t start_volume_scale = 0x800C'F6B8u;
inline constexpr uint32_t effects_value_scale = 0x800C'F6B4u;

// Engine sounds (per player p at +4p).
inline constexpr uint32_t engine_speed = 0x800F'F3C0u;        // f32[2]
inline constexpr uint32_t engine_load = 0x8010'BCD0u;         // f32[2]
inline constexpr uint32_t engine_clutch = 0x8010'C0B8u;       // f32[2]
inline constexpr uint32_t engine_ramp = 0x8010'C0C8u;         // s32[2]
inline constexpr uint32_t engine_codes = 0x800B'D1FCu;        // s32 per engine sound j
inline constexpr uint32_t engine_reference_speed = 0x800B'D15Cu;  // f32 per engine sound j
inline constexpr uint32_t engine_speed_levels = 0x800B'D338u; // f32[2][11], 44 bytes a voice
inline constexpr uint32_t engine_load_levels = 0x800B'D29Cu;  // f32[2][13], 52 bytes a voice
inline constexpr uint32_t engine_volume_base = 0x800C'F6BCu;
inline constexpr uint32_t fixed_engine_pitch = 0x800C'F6C0u;
inline constexpr uint32_t load_index_scale = 0x800C'F6C4u;
inline constexpr uint32_t clutch_volume_base = 0x800C'F6C8u;
inline constexpr uint32_t last_engine_pitch = 0x8010'BBD8u;
inline constexpr uint32_t feed_speed_scale = 0x800E'7BA4u;
inline constexpr uint32_t feed_load_scale = 0x800E'7BACu;
inline constexpr uint32_t fed_clutch = 0x800E'7BC8u;
inline constexpr uint32_t fed_speed = 0x800E'7BB2u;           // u16
inline constexpr uint32_t feed_zero = 0x800E'7BCEu;           // u8
inline constexpr uint32_t background_race = 0x800F'AE6Cu;     // u8
inline constexpr uint32_t physics_snapshot_flag = 0x800F'AEF8u;   // u8

// Sound effect requests.
inline constexpr uint32_t sound_effects_on = 0x800D'5700u;    // u32
inline constexpr uint32_t game_rand_state = 0x800B'D808u;
inline constexpr uint32_t random_pick_a = 0x800C'4604u;       // u16: last pick of 0x8047
inline constexpr uint32_t random_pick_b = 0x800C'4608u;       // u16: last pick of 0x8041
inline constexpr uint32_t random_codes_a = 0x800C'460Cu;      // 4 x u16
inline constexpr uint32_t random_codes_b = 0x800C'4614u;      // 2 x u16

// Looping, modulated and tyre sounds.
inline constexpr uint32_t tyre_tone = 0x800D'5878u;           // s16[2]
inline constexpr uint32_t tyre_level = 0x800D'8FB8u;          // s16[2]
inline constexpr uint32_t tyre_channels = 0x800D'4168u;       // 8 bytes a channel, 32 a car
inline constexpr uint32_t tyre_stopped_word = 0x800C'4600u;
inline constexpr uint32_t loop_volume_scale = 0x800C'F6D0u;
inline constexpr uint32_t player_count = 0x8010'C3E2u;        // s16
namespace channel { inline constexpr uint32_t level = 0, tone = 2, extra = 4, active = 6; }
constexpr uint32_t tyre_channel(uint32_t car, uint32_t ch) { return tyre_channels + 32 * car + 8 * ch; }

// Positional emitters.
inline constexpr uint32_t one_shot_emitters = 0x800D'0940u;   // 20 bytes each
inline constexpr uint32_t one_shot_count = 0x800D'0F88u;      // s16
inline constexpr uint32_t emitter_kinds = 0x800C'C18Cu;       // 12 bytes each
inline constexpr uint32_t looping_emitters = 0x800D'18F0u;    // 24 bytes each
inline constexpr uint32_t looping_count = 0x800D'1DF0u;       // s16
inline constexpr uint32_t active_emitters = 0x800D'0194u;     // s16
inline constexpr uint32_t timer_game_time = 0x8011'7488u;     // f32
inline constexpr uint32_t checkpoint_event_flag = 0x8010'C171u;   // u8
inline constexpr uint32_t cars_hold_flag = 0x800F'AE98u;      // u8
inline constexpr uint32_t game_mode = 0x8010'C0D0u;           // s32
inline constexpr uint32_t race_finished_flag = 0x8010'C0E0u;  // u8
inline constexpr uint32_t listener_car = 0x800E'7B10u;        // s16

} // namespace gamecode::sound
