#pragma once
// What the save-data modules share: the change marks, the checksums, the buffer's reset and
// check, the pak lock and the modal message box of a pak error.
#include <cstdint>

#include "gamecode/game_calls.hpp"
#include "gamecode/main_c/save_data.hpp"

namespace gamecode::save_data::detail {

inline constexpr uint32_t memory_set_routine = 0x8000'36C0u;
inline constexpr uint32_t memory_copy_routine = 0x8000'7610u;
inline constexpr uint32_t block_bitmap_mark_routine = 0x8005'F338u;
inline constexpr uint32_t unlock_flags_refresh_routine = 0x8009'4F1Cu;
inline constexpr uint32_t frame_handoff_sync_routine = 0x8008'8C64u;
inline constexpr uint32_t sound_effect_play_routine = 0x8006'4908u;

// block_bitmap_mark over [address, address + length): changed, or unchanged with `clean`.
void mark(uint8_t* rdram, GameContext* ctx, uint32_t address, uint32_t length, bool clean = false);
void memory_fill_zero(uint8_t* rdram, GameContext* ctx, uint32_t address, uint32_t length);
uint8_t byte_sum(uint8_t* rdram, uint32_t count, uint32_t address);
// Stores the sum of the `count` bytes after the checksum byte when it differs, marking it.
void checksum_update(uint8_t* rdram, GameContext* ctx, uint32_t count, uint32_t checksum_byte);
void header_sync(uint8_t* rdram, GameContext* ctx, uint32_t player);
void buffer_reset(uint8_t* rdram, GameContext* ctx, uint32_t player);
uint32_t buffer_check(uint8_t* rdram, GameContext* ctx, uint32_t player, bool repair);
void car_settings_fill_defaults(uint8_t* rdram, GameContext* ctx, uint32_t profile);
void profile_car_store(uint8_t* rdram, GameContext* ctx, uint32_t address, uint32_t car);
void profile_flag_store(uint8_t* rdram, GameContext* ctx, uint32_t address, uint32_t value);
void best_times_merge(uint8_t* rdram, GameContext* ctx);
void buffer_write(uint8_t* rdram, GameContext* ctx, int32_t player);

// The one-token queue that keeps pak requests apart: created with its token on first use.
void lock_take(uint8_t* rdram, GameContext* ctx);
void lock_give(uint8_t* rdram, GameContext* ctx);

// Opens the box of the player's pak error one level deeper (x 32, y 30, 256 by 180), runs
// frames until it is answered and closes the level again; gives the answer.
uint32_t pak_error_box(uint8_t* rdram, GameContext* ctx, uint32_t player);

inline void set_pak_error(uint8_t* rdram, uint32_t player, uint32_t code) {
    ozarur::game_byte(rdram, pak_errors + player) = uint8_t(code);
}
inline int32_t pak_error(uint8_t* rdram, uint32_t player) { return s8_at(rdram, pak_errors + player); }

} // namespace gamecode::save_data::detail
