#pragma once
// The program's registered configurations, by id, in registration order. The settings modal
// (zarnikui/config/config_modal.hpp) registers them with their tabs; start-up loads them all.
//
// No lock: registration and the load run on the start-up thread before the UI and the game
// start; afterwards the list only changes in tests.
#include <string>

#include "zarnikui/config/config.hpp"

namespace zarnikui::config {

// Appends a new configuration; its address stays valid for the rest of the program.
zarnik::config::Config& register_config(const std::string& name, const std::string& id, bool requires_confirmation);
// The first registered configuration with the id; std::runtime_error
// "Could not find config with ID '<id>'." when none has it.
zarnik::config::Config& get_config(const std::string& id);
// Loads every registered configuration from its file (a missing file writes the defaults).
void load_registered_configs();

// Forgets every configuration and the built-in settings' created flags (tests only).
void reset_config_registry();

} // namespace zarnikui::config
