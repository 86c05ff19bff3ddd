#pragma once
// What other subsystems ask of the first game's (Corvane N64) tracks.
namespace vessik::track1 {

// The first game's tracks are switched on and its ROM is loaded (no ROM is loaded yet).
bool tracks_enabled();

} // namespace vessik::track1
