#include "vessik/content/corvane_tracks.hpp"

namespace vessik::track1 {

bool tracks_enabled() { return false; }

} // namespace vessik::track1
