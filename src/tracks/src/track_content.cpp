#include "vessik/tracks/track_content.hpp"

namespace vessik::trackpellix {
bool content_available() { return false; }
} // namespace vessik::trackpellix

namespace vessik::track_select {
int mod_track_entry(const char*, const char*) { return -1; }
} // namespace vessik::track_select
