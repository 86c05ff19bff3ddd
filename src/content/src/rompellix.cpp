#include "vessik/content/rompellix.hpp"

namespace vessik::rompellix {

// No source of the sequel can be loaded yet.
std::shared_ptr<Source> current_source() { return nullptr; }
bool tracks_enabled() { return current_source() != nullptr; }

} // namespace vessik::rompellix
