#pragma once
// The game's sound library (boot segment): audio heap, bank files, event queue, synthesizer
// driver and audio frame, voice commands, the filter chain (sample loader, resampler, envelope
// mixer, buses, effect unit, output save), the MIDI sequence reader, the sequence player, the
// sound player and the controls of both players.
//
// Every routine is a `GameFunction`: it reads its arguments from the context record (a0..a3,
// stack words from sp + 16, f12 for a leading float) and game memory, and leaves its result in
// v0 or f0. All run on game threads (one at a time); none takes a lock. Record layouts are in
// "gamecode/boot/audio_records.hpp".
#include <cstdint>
#include <span>

#include "gamecode/routine_table.hpp"
#include "ozarur/game_context.hpp"

#ifndef GAMECODE_ROUTINE
#define GAMECODE_ROUTINE(name) extern "C" void name(uint8_t* rdram, ozarur::GameContext* ctx)
#endif

// Audio heap and instrument relocation.
GAMECODE_ROUTINE(audio_heap_alloc);                        // 0x80009900
GAMECODE_ROUTINE(audio_heap_init_80009960);
GAMECODE_ROUTINE(empty_routine_800099A0);
GAMECODE_ROUTINE(empty_routine_800099A8);
GAMECODE_ROUTINE(instrument_relocate_800099B0);

// Sound-bank and sequence-bank files: offsets turned into addresses in place.
GAMECODE_ROUTINE(empty_routine_80009A9C);
GAMECODE_ROUTINE(bank_file_init);                          // 0x80009AA4
GAMECODE_ROUTINE(sequence_bank_file_init_80009BA8);

// MIDI sequence reader.
GAMECODE_ROUTINE(sequence_get_location_80009230);
GAMECODE_ROUTINE(sequence_set_location_8000924C);
GAMECODE_ROUTINE(sequence_get_ticks_80009268);
GAMECODE_ROUTINE(empty_routine_80009270);
GAMECODE_ROUTINE(sequence_read_var_length_80009278);
GAMECODE_ROUTINE(sequence_next_event_800092C4);
GAMECODE_ROUTINE(sequence_new_marker_80009448);
GAMECODE_ROUTINE(sequence_seconds_to_ticks_80009568);
GAMECODE_ROUTINE(sequence_ticks_to_seconds_8000964C);
GAMECODE_ROUTINE(sequence_peek_delta_800096A0);
GAMECODE_ROUTINE(sequence_read_u32_800096F8);
GAMECODE_ROUTINE(sequence_read_s16_80009748);
GAMECODE_ROUTINE(sequence_new_80009778);

// Synthesizer driver: two-way lists, open and close, pools, time conversion, the audio frame.
GAMECODE_ROUTINE(list_unlink_80009D50);
GAMECODE_ROUTINE(list_link_80009D80);
GAMECODE_ROUTINE(audio_close_80009DA4);
GAMECODE_ROUTINE(audio_init_80009DDC);
GAMECODE_ROUTINE(empty_routine_8000BF60);
GAMECODE_ROUTINE(synth_time_to_samples_8000BF68);
GAMECODE_ROUTINE(physical_voice_free_8000BFC0);
GAMECODE_ROUTINE(physical_voices_collect_8000BFF8);
GAMECODE_ROUTINE(parameter_free_8000C058);
GAMECODE_ROUTINE(parameter_alloc_8000C070);
GAMECODE_ROUTINE(empty_routine_8000C0A0);
GAMECODE_ROUTINE(audio_frame_build_8000C0A8);
GAMECODE_ROUTINE(synth_new_8000C340);

// Audio event queue and the library's byte copy.
GAMECODE_ROUTINE(event_queue_flush_type_80011FB0);
GAMECODE_ROUTINE(event_queue_flush_8001205C);
GAMECODE_ROUTINE(event_queue_post_800120CC);
GAMECODE_ROUTINE(event_queue_next_800121F0);
GAMECODE_ROUTINE(event_queue_init_8001227C);
GAMECODE_ROUTINE(byte_copy_80017B10);

// Voice commands and the player list.
GAMECODE_ROUTINE(synth_delete_800122F0);
GAMECODE_ROUTINE(synth_add_player_80012300);
GAMECODE_ROUTINE(synth_stop_voice_80012350);
GAMECODE_ROUTINE(synth_free_voice_800123D0);
GAMECODE_ROUTINE(synth_set_volume_80012480);
GAMECODE_ROUTINE(synth_set_pitch_80012520);
GAMECODE_ROUTINE(physical_voice_take_800125B0);
GAMECODE_ROUTINE(synth_alloc_voice_80012698);
GAMECODE_ROUTINE(cents_to_ratio_800127E0);
GAMECODE_ROUTINE(synth_start_voice_params_80012830);
GAMECODE_ROUTINE(synth_set_pan_80012920);
GAMECODE_ROUTINE(synth_set_fx_mix_800129B0);
GAMECODE_ROUTINE(synth_set_priority_80012A50);
GAMECODE_ROUTINE(synth_start_voice_80012A60);

// Filter header, buses and the output save filter.
GAMECODE_ROUTINE(filter_init_80017B90);
GAMECODE_ROUTINE(save_filter_init_80012B20);
GAMECODE_ROUTINE(save_filter_param_80015070);
GAMECODE_ROUTINE(save_filter_pull_800150A4);
GAMECODE_ROUTINE(main_bus_init_80012B64);
GAMECODE_ROUTINE(main_bus_param_80013360);
GAMECODE_ROUTINE(main_bus_pull_80013390);
GAMECODE_ROUTINE(aux_bus_init_80012BB8);
GAMECODE_ROUTINE(aux_bus_param_80014F60);
GAMECODE_ROUTINE(aux_bus_pull_80014F90);

// Set-up and parameters of each physical voice's chain (load filter, resampler, envelope
// mixer). Their pull handlers are reached only through the function lookup.
GAMECODE_ROUTINE(load_filter_init_80012C94);
GAMECODE_ROUTINE(load_filter_param_800134B0);
GAMECODE_ROUTINE(resampler_init_80012C0C);
GAMECODE_ROUTINE(alResampleParam);                         // 0x80014000
GAMECODE_ROUTINE(env_mixer_init_80012D3C);
GAMECODE_ROUTINE(env_mixer_param_80014414);

// Set-up and parameters of the effect unit on the aux bus.
GAMECODE_ROUTINE(synth_alloc_effect_800132C0);
GAMECODE_ROUTINE(effect_init_80012E80);
GAMECODE_ROUTINE(lowpass_init_80012DE0);
GAMECODE_ROUTINE(effect_param_800184A4);
GAMECODE_ROUTINE(effect_param_set_80018248);

// Pulls of each physical voice's chain. The decode chunk, the envelope sub-run and the ramp
// arithmetic take their arguments in the registers their family chose (see each source file).
GAMECODE_ROUTINE(raw16_pull_80013684);
GAMECODE_ROUTINE(adpcm_decode_chunk_80013A30);              // s0 s1 s2 s3 s4 s5 s6
GAMECODE_ROUTINE(adpcm_pull_80013B5C);
GAMECODE_ROUTINE(resampler_pull_800140EC);
GAMECODE_ROUTINE(scale_by_power_of_two_80014300);           // f12, a2 -> f0
GAMECODE_ROUTINE(split_mantissa_exponent_80014328);         // f12, a2 -> f0
GAMECODE_ROUTINE(env_rate_compute_800144F4);                // a0, f14, f16, s1 -> v0
GAMECODE_ROUTINE(env_mixer_subframe_800146C4);              // s3 s6 s0 s5 a3 t0 -> v0
GAMECODE_ROUTINE(env_volume_estimate_8001495C);             // a0 a1 a2 f12 -> f0
GAMECODE_ROUTINE(env_mixer_pull_80014A0C);

// The effect unit's commands: delay-line transfers, sections, low-pass and modulation.
GAMECODE_ROUTINE(effect_modulation_80017BB0);               // a0, a1 -> f0
GAMECODE_ROUTINE(effect_lowpass_commands_80017C58);
GAMECODE_ROUTINE(effect_save_commands_80017D10);
GAMECODE_ROUTINE(effect_load_commands_80017E98);
GAMECODE_ROUTINE(effect_load_output_80018024);
GAMECODE_ROUTINE(effect_pull_800184BC);

// Controls of the sound player and the sequence player: events posted into their queues.
GAMECODE_ROUTINE(sound_player_set_target_80008E40);
GAMECODE_ROUTINE(sound_player_stop_80008E60);
GAMECODE_ROUTINE(sound_player_get_state_80008EB0);
GAMECODE_ROUTINE(sound_player_deallocate_80008ED0);
GAMECODE_ROUTINE(sound_player_allocate_80008F20);
GAMECODE_ROUTINE(sound_player_set_pitch_80008FC0);
GAMECODE_ROUTINE(sound_player_set_fx_mix_80009020);
GAMECODE_ROUTINE(sound_player_set_pan_80009080);
GAMECODE_ROUTINE(sound_player_set_volume_800090E0);
GAMECODE_ROUTINE(sound_player_play_80009140);
GAMECODE_ROUTINE(sequence_player_get_state);               // 0x800091B0
GAMECODE_ROUTINE(sequence_player_stop_800091C0);
GAMECODE_ROUTINE(sequence_player_set_volume);              // 0x800091F0
GAMECODE_ROUTINE(sequence_player_set_sequence_80009850);
GAMECODE_ROUTINE(sequence_player_set_loop_80009890);
GAMECODE_ROUTINE(sequence_player_play_800098D0);

// Sequence player: channels, notes and MIDI messages.
GAMECODE_ROUTINE(channel_set_instrument_80009E10);
GAMECODE_ROUTINE(channel_reset_80009E64);
GAMECODE_ROUTINE(channels_init_from_bank_80009EE4);
GAMECODE_ROUTINE(empty_routine_80009F98);
GAMECODE_ROUTINE(voice_envelope_remaining_80009FA0);
GAMECODE_ROUTINE(voice_volume_80009FC4);
GAMECODE_ROUTINE(voice_release_8000A04C);
GAMECODE_ROUTINE(voice_note_kill_needed_8000A178);
GAMECODE_ROUTINE(voice_unmap_8000A220);
GAMECODE_ROUTINE(sequence_post_next_event_8000A290);
GAMECODE_ROUTINE(sequence_tempo_event_8000A36C);
GAMECODE_ROUTINE(voice_pan_8000A3E4);
GAMECODE_ROUTINE(voice_lookup_8000A42C);
GAMECODE_ROUTINE(voice_map_8000A4A0);
GAMECODE_ROUTINE(sound_lookup_8000A510);
GAMECODE_ROUTINE(midi_message_handle_8000A60C);             // a0 event, s1 player

// Sequence player: record, handler and set-up.
GAMECODE_ROUTINE(empty_routine_8000AE24);
GAMECODE_ROUTINE(sequence_player_handler_8000AE2C);
GAMECODE_ROUTINE(voice_oscillators_stop_8000B450);
GAMECODE_ROUTINE(channels_init_8000B554);
GAMECODE_ROUTINE(sequence_player_new_8000B5C4);
GAMECODE_ROUTINE(sequence_player_set_bank);                // 0x8000B750

// Sound player.
GAMECODE_ROUTINE(sound_events_remove_8000B790);             // s2 queue, s3 sound state
GAMECODE_ROUTINE(empty_routine_8000B80C);
GAMECODE_ROUTINE(empty_routine_8000B814);
GAMECODE_ROUTINE(sound_player_handler_8000B81C);
GAMECODE_ROUTINE(sound_player_new_8000BD64);

namespace gamecode {

// Every routine above, in ascending address order.
std::span<const RoutineEntry> boot_audio_routines();

} // namespace gamecode
