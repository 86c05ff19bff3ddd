#include "vessik/content/corvane_tracks.hpp"

#include <atomic>

namespace vessik::track1 {

namespace {
std::atomic<int32_t> raced_track{0};
} // namespace

bool tracks_enabled() { return false; }
int32_t current_track() { return raced_track.load(); }
void set_current_track(int32_t track) { raced_track.store(track); }
float reference_time(int32_t, bool) { return 0.0f; }

} // namespace vessik::track1

namespace vessik::brimlow {

namespace {
std::atomic<int32_t> raced_track{0};
} // namespace

int32_t current_track() { return raced_track.load(); }
void set_current_track(int32_t track) { raced_track.store(track); }
float track_length(int32_t) { return 0.0f; }

} // namespace vessik::brimlow
