#pragma once
// What other subsystems ask of the added tracks: the sequel's content, the track chosen for the
// coming race, and the track select's custom tracks. No added content is loaded yet; the track
// select writes the choice cells when it offers added tracks. Atomic reads from any thread.
#include <cstdint>
#include <string>
#include <vector>

namespace vessik {
// The sequel's track chosen for the coming race: 1..6 its race tracks, 19 its obstacle course,
// 0 none; and its stunt arena 1..4, 0 none.
int32_t selected_track_game();
int32_t stunt_arena_selected();
void set_selected_track_game(int32_t track);
void set_stunt_arena_selected(int32_t arena);
} // namespace vessik

namespace vessik::trackpellix {
// The sequel's tracks are switched on and one of its content sources is loaded.
bool content_available();
} // namespace vessik::trackpellix

namespace vessik::track_mod {
// A custom track's parsed "track.toml", as far as it is read here.
struct TrackSettings {
    std::string name;
    std::vector<std::string> music;
    std::vector<float> best_times;  // seconds
    std::string base;               // the course the track is built on, when it names one
};
// The custom track chosen for the coming race: its slot (-1 none), kind (0 race, 1 stunt,
// 2 battle), name (empty none) and settings (false none). No custom track is discovered yet.
int32_t current_slot();
int32_t current_kind();
std::string current_name();
bool current_settings(TrackSettings& settings);
// The first game's course (1..7) the custom track is built on; 0 for none.
int32_t corvane_course(const TrackSettings& settings);
} // namespace vessik::track_mod

namespace vessik::track_select {
// The track select entry of the custom track with that name in that mod; -1 when not listed.
int mod_track_entry(const char* mod_id, const char* track_name);
} // namespace vessik::track_select
