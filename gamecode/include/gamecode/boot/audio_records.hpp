#pragma once
// Layouts of the sound library's records in game memory (byte offsets), and the game data
// addresses its routines read. Records are reached only through the game-memory accessors.
#include <cstdint>

namespace gamecode::audio {

// The open synthesizer: the globals record handed to audio_init_80009DDC, 0 while closed.
inline constexpr uint32_t audio_globals = 0x8001B9B0;

// Game data (read on every use, never copied).
inline constexpr uint32_t time_to_samples_divisor = 0x8001C4F0;   // double
inline constexpr uint32_t handler_time_divisor = 0x8001C4F8;      // double
inline constexpr uint32_t cent_up_ratio = 0x8001C580;             // float
inline constexpr uint32_t cent_down_ratio = 0x8001C584;           // float
inline constexpr uint32_t ticks_per_second_k = 0x8001C260;        // double
inline constexpr uint32_t seconds_per_tick_k = 0x8001C268;        // double
inline constexpr uint32_t effect_depth_c1 = 0x8001C5A8;           // double
inline constexpr uint32_t effect_depth_c2 = 0x8001C670;           // double
inline constexpr uint32_t effect_table_default = 0x8001BC28;
inline constexpr uint32_t effect_tables[5] = {0x8001BAC0, 0x8001BB28, 0x8001BBD8, 0x8001BC00, 0x8001BBB0};
inline constexpr uint32_t resample_ratio_limit = 0x8001C5D8;      // double
inline constexpr uint32_t resample_ratio_clamp = 0x8001C5E0;      // float
inline constexpr uint32_t equal_power_table = 0x8001BC50;         // 128 signed halfwords
inline constexpr uint32_t env_rate_table = 0x8001BD50;            // 8 doubles
inline constexpr uint32_t env_rate_scale = 0x8001C5F0;            // double
inline constexpr uint32_t env_fraction_scale = 0x8001C5F8;        // double
inline constexpr uint32_t tempo_per_quarter = 0x8001C4A8;         // float
inline constexpr uint32_t scaled_time_limit = 0x8001C4B0;         // double
inline constexpr uint32_t pitch_floor_threshold = 0x8001C4E0;     // double
inline constexpr uint32_t pitch_floor = 0x8001C4E8;               // float

// ListLink, the head of every list element.
namespace link { inline constexpr uint32_t next = 0x00, previous = 0x04; }

// AudioHeapRecord.
namespace heap { inline constexpr uint32_t base = 0x00, current = 0x04, length = 0x08, count = 0x0C; }

namespace synth {
inline constexpr uint32_t players = 0x00, free_voices = 0x04, allocated_voices = 0x0C, lame_voices = 0x14;
inline constexpr uint32_t next_time = 0x1C, current_time = 0x20, dma_routine = 0x24, heap = 0x28;
inline constexpr uint32_t free_parameters = 0x2C, main_bus = 0x30, aux_bus = 0x34, output_filter = 0x38;
inline constexpr uint32_t voice_count = 0x3C, aux_bus_count = 0x40, output_rate = 0x44, chunk_limit = 0x48;
}

namespace synth_config {
inline constexpr uint32_t voice_count = 0x04, parameter_count = 0x08, dma_routine = 0x10, heap = 0x14;
inline constexpr uint32_t output_rate = 0x18, effect_type = 0x1C, custom_effect_table = 0x20;
}

namespace player { inline constexpr uint32_t next = 0x00, client = 0x04, handler = 0x08, due_time = 0x10; }

// PhysicalVoiceRecord (220 bytes).
namespace pvoice {
inline constexpr uint32_t size = 220;
inline constexpr uint32_t owner = 0x08, channel_filter = 0x0C, load_filter = 0x10, resampler = 0x58;
inline constexpr uint32_t env_mixer = 0x8C, stamp_offset = 0xD8;
}

// ParameterRecord (28 bytes).
namespace param {
inline constexpr uint32_t size = 28;
inline constexpr uint32_t next = 0x00, delta = 0x04, type = 0x08, unity = 0x0A, data = 0x0C, more = 0x10;
// Start with parameters (type 13).
inline constexpr uint32_t pitch = 0x0C, volume = 0x10, pan = 0x12, fx_mix = 0x13, attack = 0x14, wave = 0x18;
}

// VoiceRecord and VoiceConfigRecord.
namespace voice {
inline constexpr uint32_t physical = 0x08, wave_table = 0x0C, client = 0x10, state = 0x14, priority = 0x16;
inline constexpr uint32_t effect_bus = 0x18, unity = 0x1A;
}
namespace voice_config { inline constexpr uint32_t priority = 0x00, effect_bus = 0x02, unity = 0x04; }

// Filter parameter numbers, shared with ParameterRecord types.
namespace filter_param {
inline constexpr int32_t free_voice = 0, set_source = 1, add_source = 2, add_record = 3, reset = 4;
inline constexpr int32_t set_wave_table = 5, set_output = 6, set_pitch = 7, unity_pitch = 8, start = 9;
inline constexpr int32_t set_volume = 11, set_pan = 12, start_params = 13, start_record = 14, stop = 15;
inline constexpr int32_t set_fx_mix = 16;
}

// FilterHeader (20 bytes) and the filter records.
namespace filter {
inline constexpr uint32_t source = 0x00, pull = 0x04, parameter = 0x08, input = 0x0C, output = 0x0E, type = 0x10;
}
namespace bus { inline constexpr uint32_t count = 0x14, capacity = 0x18, sources = 0x1C, effect = 0x20; }
namespace save_filter { inline constexpr uint32_t output = 0x14, first_run = 0x18; }

// Handler addresses stored in filter headers.
namespace handlers {
inline constexpr uint32_t save_pull = 0x800150A4, save_param = 0x80015070;
inline constexpr uint32_t main_bus_pull = 0x80013390, main_bus_param = 0x80013360;
inline constexpr uint32_t aux_bus_pull = 0x80014F90, aux_bus_param = 0x80014F60;
inline constexpr uint32_t adpcm_pull = 0x80013B5C, raw16_pull = 0x80013684, load_param = 0x800134B0;
inline constexpr uint32_t resampler_pull = 0x800140EC, resampler_param = 0x80014000;
inline constexpr uint32_t env_mixer_pull = 0x80014A0C, env_mixer_param = 0x80014414;
inline constexpr uint32_t effect_pull = 0x800184BC, effect_param = 0x800184A4, effect_param_set = 0x80018248;
inline constexpr uint32_t seq_player = 0x8000AE2C, sound_player = 0x8000B81C;
}

namespace load_filter {
inline constexpr uint32_t state = 0x14, loop_state = 0x18, loop_start = 0x1C, loop_end = 0x20, loop_count = 0x24;
inline constexpr uint32_t wave_table = 0x28, codebook_size = 0x2C, dma = 0x30, dma_state = 0x34, sample = 0x38;
inline constexpr uint32_t consumed = 0x3C, first_run = 0x40, next_source = 0x44;
}
namespace resampler {
inline constexpr uint32_t state = 0x14, ratio = 0x18, unity = 0x1C, fraction = 0x20, first_run = 0x24;
inline constexpr uint32_t unused_28 = 0x28, unused_2c = 0x2C, motion = 0x30;
}
namespace env_mixer {
inline constexpr uint32_t state = 0x14, pan = 0x18, volume = 0x1A, current_left = 0x1C, current_right = 0x1E;
inline constexpr uint32_t dry = 0x20, wet = 0x22, left_fraction = 0x24, left_rate = 0x26, left_target = 0x28;
inline constexpr uint32_t right_fraction = 0x2A, right_rate = 0x2C, right_target = 0x2E;
inline constexpr uint32_t segment_samples = 0x30, segment_length = 0x34, first_run = 0x38;
inline constexpr uint32_t first_record = 0x3C, last_record = 0x40, unused_44 = 0x44, motion = 0x48;
}
namespace effect {
inline constexpr uint32_t line_base = 0x14, write_position = 0x18, line_length = 0x1C, sections = 0x20;
inline constexpr uint32_t section_count = 0x24, param_set = 0x28;
}
namespace delay_section {
inline constexpr uint32_t size = 40;
inline constexpr uint32_t input = 0x00, output = 0x04, feedforward = 0x08, feedback = 0x0A, gain = 0x0C;
inline constexpr uint32_t increment = 0x10, value = 0x14, offset = 0x18, depth = 0x1C, lowpass = 0x20, resampler = 0x24;
}
namespace lowpass { inline constexpr uint32_t cutoff = 0x00, gain = 0x02, coefficients = 0x08, state = 0x28, first_run = 0x2C; }

// EventQueueRecord and EventQueueItem (28 bytes).
namespace event_queue { inline constexpr uint32_t free_head = 0x00, event_head = 0x08, count = 0x10; }
namespace event_item { inline constexpr uint32_t size = 28, delta = 0x08, event = 0x0C; }
inline constexpr int32_t event_end_marker = 0x7FFFFFFF;

// Bank records (after relocation).
namespace bank { inline constexpr uint32_t instrument_count = 0x00, percussion = 0x08, instruments = 0x0C; }
namespace instrument {
inline constexpr uint32_t volume = 0x00, pan = 0x01, priority = 0x02, tremolo_type = 0x04, tremolo_rate = 0x05;
inline constexpr uint32_t tremolo_depth = 0x06, tremolo_delay = 0x07, vibrato_type = 0x08, vibrato_rate = 0x09;
inline constexpr uint32_t vibrato_depth = 0x0A, vibrato_delay = 0x0B, bend_range = 0x0C, sound_count = 0x0E;
inline constexpr uint32_t sounds = 0x10;
}
namespace sound { inline constexpr uint32_t envelope = 0x00, key_map = 0x04, wave_table = 0x08, pan = 0x0C, volume = 0x0D; }
namespace envelope {
inline constexpr uint32_t attack_time = 0x00, decay_time = 0x04, release_time = 0x08;
inline constexpr uint32_t attack_volume = 0x0C, decay_volume = 0x0D;
}
namespace key_map {
inline constexpr uint32_t velocity_min = 0x00, velocity_max = 0x01, key_min = 0x02, key_max = 0x03;
inline constexpr uint32_t base_key = 0x04, detune = 0x05;
}
namespace wave { inline constexpr uint32_t base = 0x00, length = 0x04, type = 0x08, loop = 0x0C, book = 0x10; }
namespace loop { inline constexpr uint32_t start = 0x00, end = 0x04, count = 0x08, state = 0x0C; }
namespace codebook { inline constexpr uint32_t order = 0x00, predictors = 0x04, entries = 0x08; }

// PlayerEvent fields (the message from +0x04).
namespace player_event { inline constexpr uint32_t type = 0x00, word1 = 0x04, word2 = 0x08, word3 = 0x0C; }

// SeqPlayerRecord and its configuration.
namespace seq_player {
inline constexpr uint32_t synth = 0x14, target = 0x18, current_time = 0x1C, bank = 0x20, usec_per_tick = 0x24;
inline constexpr uint32_t next_delta = 0x28, state = 0x2C, channel_mask = 0x30, volume = 0x32, channel_count = 0x34;
inline constexpr uint32_t debug_flags = 0x35, event = 0x38, queue = 0x48, tick_period = 0x5C, channels = 0x60;
inline constexpr uint32_t first_voice = 0x64, last_voice = 0x68, free_voices = 0x6C, osc_start = 0x70;
inline constexpr uint32_t osc_update = 0x74, osc_stop = 0x78, loop_start = 0x7C, loop_end = 0x80, loop_count = 0x84;
}
namespace seq_config {
inline constexpr uint32_t voice_states = 0x00, events = 0x04, channels = 0x08, debug_flags = 0x09, heap = 0x0C;
inline constexpr uint32_t osc_start = 0x10, osc_update = 0x14, osc_stop = 0x18;
}
// ChannelStateRecord (16 bytes).
namespace channel_state {
inline constexpr uint32_t size = 16;
inline constexpr uint32_t instrument = 0x00, bend_range = 0x04, unused_06 = 0x06, pan = 0x07, priority = 0x08;
inline constexpr uint32_t volume = 0x09, fx_mix = 0x0A, sustain = 0x0B, bend_ratio = 0x0C;
}
// VoiceStateRecord (56 bytes): a sounding note of the sequence player.
namespace voice_state {
inline constexpr uint32_t size = 56;
inline constexpr uint32_t next = 0x00, voice = 0x04, sound = 0x20, envelope_end = 0x24, pitch = 0x28, vibrato = 0x2C;
inline constexpr uint32_t gain = 0x30, channel = 0x31, key = 0x32, velocity = 0x33, envelope_phase = 0x34;
inline constexpr uint32_t note_phase = 0x35, tremolo = 0x36, flags = 0x37;
}
// Sequence player event types.
namespace seq_event {
inline constexpr int16_t next_sequence_event = 0, sequence_midi = 1, midi = 2, sequence_tempo = 3, sequence_end = 4;
inline constexpr int16_t note_end = 5, envelope_step = 6, meta = 7, tick = 9, volume = 10, loop = 11;
inline constexpr int16_t channel_priority = 12, sequence = 13, bank = 14, play = 15, stopped = 16, stop = 17;
inline constexpr int16_t tremolo_step = 22, vibrato_step = 23;
}

// SoundPlayerRecord, SoundStateRecord and the sound player's event types.
namespace sound_player {
inline constexpr uint32_t queue = 0x14, event = 0x28, synth = 0x38, target = 0x3C, states = 0x40, state_count = 0x44;
inline constexpr uint32_t tick_period = 0x48, next_delta = 0x4C, current_time = 0x50;
}
namespace sound_player_config { inline constexpr uint32_t states = 0x00, events = 0x04, heap = 0x08; }
namespace sound_state {
inline constexpr uint32_t size = 48;
inline constexpr uint32_t sound = 0x1C, priority = 0x20, pitch = 0x24, state = 0x28, volume = 0x2C, pan = 0x2E;
inline constexpr uint32_t fx_mix = 0x2F;
}
namespace sound_event {
inline constexpr int16_t play = 0, stop = 1, pan = 2, volume = 3, pitch = 4, tick = 5, decay = 6, end = 7, fx_mix = 8;
}

// SequenceRecord and SequenceMarker.
namespace sequence {
inline constexpr uint32_t base = 0x00, track_start = 0x04, read_pointer = 0x08, last_ticks = 0x0C;
inline constexpr uint32_t length = 0x10, quarter_per_tick = 0x14, division = 0x18, running_status = 0x1A;
}
namespace marker { inline constexpr uint32_t read_pointer = 0x00, last_ticks = 0x04, current_ticks = 0x08, running_status = 0x0C; }

// Audio command opcodes (bits 31-24 of the first word).
namespace command {
inline constexpr uint32_t adpcm = 0x01, clear = 0x02, envelope = 0x03, load = 0x04, resample = 0x05;
inline constexpr uint32_t save = 0x06, segment = 0x07, set_buffer = 0x08, set_volume = 0x09, dmem_move = 0x0A;
inline constexpr uint32_t load_table = 0x0B, mix = 0x0C, interleave = 0x0D, pole_filter = 0x0E, set_loop = 0x0F;
}
// DMEM buffer offsets of the audio microcode.
namespace dmem {
inline constexpr uint32_t main_left = 0x440, main_right = 0x580, aux_left = 0x6C0, aux_right = 0x800;
}

} // namespace gamecode::audio
