#include "vessik/tracks/track_content.hpp"

#include <atomic>

namespace vessik {

namespace {
std::atomic<int32_t> chosen_sequel_track{0};
std::atomic<int32_t> chosen_stunt_arena{0};
} // namespace

int32_t selected_track_game() { return chosen_sequel_track.load(); }
int32_t stunt_arena_selected() { return chosen_stunt_arena.load(); }
void set_selected_track_game(int32_t track) { chosen_sequel_track.store(track); }
void set_stunt_arena_selected(int32_t arena) { chosen_stunt_arena.store(arena); }

} // namespace vessik

namespace vessik::trackpellix {
bool content_available() { return false; }
} // namespace vessik::trackpellix

namespace vessik::track_mod {
int32_t current_slot() { return -1; }
int32_t current_kind() { return 0; }
std::string current_name() { return {}; }
bool current_settings(TrackSettings&) { return false; }
int32_t corvane_course(const TrackSettings&) { return 0; }
} // namespace vessik::track_mod

namespace vessik::track_select {
int mod_track_entry(const char*, const char*) { return -1; }
} // namespace vessik::track_select
