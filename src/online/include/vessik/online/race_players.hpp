#pragma once
// This machine's players in the running online race, as the sound code asks for them. No online
// race runs yet: every query answers as it does offline.
#include <cstdint>

namespace vessik::online {

// An online race is under way.
bool race_active();
// The number of this machine's players in the running online race; 0 offline.
int32_t race_player_count();
// The race player of this machine's first player in the running online race; -1 offline.
int32_t first_local_race_player();
// The race player (the car index in a race) of local player i; -1 offline or out of range.
int32_t race_player_of_local(int32_t local);
// Online: writes the race player of local slot s (-1 when s is negative or not below the smaller
// of this machine's player count and 2) and returns true. Offline: false, nothing written.
bool local_race_player(int32_t slot, int32_t& out);

// The local port of a player record (0x800C2140 + 40 x race player) whose port byte is given:
// offline the byte unchanged; online the local slot of this machine's race players, else 5.
int32_t setup_port(uint32_t player_record, int32_t port_byte);
// Online: the race player's throttle and brake of this frame (each a byte / 255), true. Offline,
// or a race player above 7: false, nothing written.
bool get_online_pedals(int32_t race_player, float& throttle, float& brake);

} // namespace vessik::online
