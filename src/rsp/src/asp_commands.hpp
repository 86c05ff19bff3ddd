#pragma once
// The command handlers of the audio microcode. Each runs one command with its words in
// AspState::w0/w1 and returns to the frame's dispatch loop.
//
// Commands with a state record in game memory can also be entered after their state load (the
// jump table may name that continuation entry): they then run on what DMEM already holds.
#include "asp_state.hpp"

namespace vessik::rsp {

enum class Entry { start, after_load };

// Buffer and state commands.
void cmd_clear_buffer(AspState& s);
void cmd_load_buffer(AspState& s);
void cmd_save_buffer(AspState& s);
void cmd_segment(AspState& s);
void cmd_set_buffer(AspState& s);
void cmd_set_volume(AspState& s);
void cmd_dmem_move(AspState& s);
void cmd_load_adpcm_book(AspState& s);
void cmd_interleave(AspState& s);
void cmd_set_loop(AspState& s);

// Signal commands.
void cmd_adpcm_decode(AspState& s, Entry entry);
void cmd_mixer(AspState& s);
void cmd_pole_filter(AspState& s, Entry entry);
void cmd_resample(AspState& s, Entry entry);
void cmd_envelope_mixer(AspState& s, Entry entry);

// Command fields.
inline uint32_t flags_of(uint32_t w0) { return (w0 >> 16) & 0xFF; }
inline uint16_t lo16(uint32_t w) { return uint16_t(w); }
inline uint16_t hi16(uint32_t w) { return uint16_t(w >> 16); }

inline constexpr uint32_t flag_init = 0x01;
inline constexpr uint32_t flag_loop = 0x02;     // ADPCM decode
inline constexpr uint32_t flag_left = 0x02;     // Set volume
inline constexpr uint32_t flag_history = 0x02;  // Resample
inline constexpr uint32_t flag_volume = 0x04;   // Set volume
inline constexpr uint32_t flag_aux = 0x08;      // Set buffer, Set volume, envelope mixer

} // namespace vessik::rsp
