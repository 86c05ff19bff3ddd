#pragma once
// Shared by the built-in configurations' sources.
#include <atomic>
#include <string>

#include "zarnikui/config/config.hpp"

namespace zarnikui::config {

// Keeps `copy` equal to the option's number (NaN while it holds another kind).
void watch_number(zarnik::config::Config& config, const std::string& id, std::atomic<double>& copy);
void reset_graphics_settings();

} // namespace zarnikui::config
