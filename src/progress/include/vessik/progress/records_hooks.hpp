#pragma once
// The records hooks of the race code: while the game's records routines run for its track 2
// (where the added tracks race) or 11 (the stunt arenas), they point the game at the records of
// the added track really raced, swap that track's all-players lists into the game's table, and
// shift track 2's reference time to the added track's. All under `records_mutex` but the
// reference time.
#include <cstdint>
#include <string>

#include "ozarur/game_context.hpp"
#include "vessik/progress/records.hpp"

namespace vessik::progress {

// The added track (1..35) of the race on game track 2; 0 for none or another track.
uint32_t race_added_track(uint8_t* rdram);
// The game's track-2 all-players lists out of its table and the added track's in (never for a
// stunt arena), and back. With `records_mutex` held.
void records_swap_in(uint8_t* rdram, uint32_t number);
void records_swap_out(uint8_t* rdram);
RecordList record_list_read(uint8_t* rdram, uint32_t address);
void record_list_write(uint8_t* rdram, uint32_t address, RecordList list);
// At most 12 characters and a zero into the game's 13-byte name at `address`.
void game_name_write(uint8_t* rdram, uint32_t address, const std::string& name);
// The added track's reference lap time in seconds.
float added_track_reference_time(uint32_t number, bool backward, bool from_records_screen);
// The custom track's all-players lists: the current ones kept under the current name, the new
// name's (or empty ones) taken out. With `records_mutex` held, before the name changes.
void records_switch_custom_lists(RecordsState& state, const std::string& name);

// Hooks (game memory, CPU context).
// Stats record updates; t3 = the course's stats record, maybe redirected.
void records_slot_hook(uint8_t* rdram, ozarur::GameContext* context);
// The player's best times of the course; t3, maybe redirected.
void records_race_times_hook(uint8_t* rdram, ozarur::GameContext* context);
// First and last statements of the routines that update the all-players lists.
void records_enter_hook(uint8_t* rdram, ozarur::GameContext* context);
void records_leave_hook(uint8_t* rdram, ozarur::GameContext* context);
// f20 = the course's reference time: shifted to the added track's.
void records_reference_time_hook(uint8_t* rdram, ozarur::GameContext* context);

} // namespace vessik::progress
