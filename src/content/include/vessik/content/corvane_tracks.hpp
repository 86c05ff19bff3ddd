#pragma once
// What other subsystems ask of the first game's (Corvane N64) tracks and of Brimlow's tracks.
// No ROM of either is loaded yet; their content writes the raced-track cells at race start.
// Atomic reads from any thread.
#include <cstdint>

namespace vessik::track1 {
// The first game's tracks are switched on and its ROM is loaded.
bool tracks_enabled();
// The first game's track being raced, 1..7; 0 when the race is on another track.
int32_t current_track();
void set_current_track(int32_t track);
// The first game's reference lap time of track 1..7 in a direction, in seconds; 0 when it
// cannot be had (no ROM) or for other tracks.
float reference_time(int32_t track, bool backward);
} // namespace vessik::track1

namespace vessik::brimlow {
// The Brimlow track being raced, 1..16; 0 when the race is on another track.
int32_t current_track();
void set_current_track(int32_t track);
// The estimated lap time in seconds of track 0..15; 0 when it cannot be worked out (no ROM).
float track_length(int32_t track);
} // namespace vessik::brimlow
