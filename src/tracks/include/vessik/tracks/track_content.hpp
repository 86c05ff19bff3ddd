#pragma once
// What other subsystems ask of the added tracks: the sequel's content and the track select's
// custom tracks. Neither is loaded yet.
namespace vessik::trackpellix {
// The sequel's tracks are switched on and one of its content sources is loaded.
bool content_available();
} // namespace vessik::trackpellix

namespace vessik::track_select {
// The track select entry of the custom track with that name in that mod; -1 when not listed.
int mod_track_entry(const char* mod_id, const char* track_name);
} // namespace vessik::track_select
