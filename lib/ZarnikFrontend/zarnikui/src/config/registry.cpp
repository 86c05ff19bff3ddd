#include "zarnikui/config/registry.hpp"

#include <deque>
#include <stdexcept>

#include "zarnikui/config/settings.hpp"

namespace zarnikui::config {

namespace {

// A deque keeps every configuration where it is while more are registered.
std::deque<zarnik::config::Config>& configs() {
    static std::deque<zarnik::config::Config> list;
    return list;
}

} // namespace

zarnik::config::Config& register_config(const std::string& name, const std::string& id, bool requires_confirmation) {
    return configs().emplace_back(name, id, requires_confirmation);
}

zarnik::config::Config& get_config(const std::string& id) {
    for (auto& config : configs()) {
        if (config.id() == id) {
            return config;
        }
    }
    throw std::runtime_error("Could not find config with ID '" + id + "'.");
}

void load_registered_configs() {
    for (auto& config : configs()) {
        zarnik::config::parse_config_storage(config, {});
    }
}

void reset_config_registry() {
    reset_builtin_settings();
    configs().clear();
}

} // namespace zarnikui::config
