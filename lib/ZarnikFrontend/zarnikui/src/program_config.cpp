#include "zarnikui/program_config.hpp"

#include <mutex>
#include <stdexcept>

namespace zarnikui::programconfig {

namespace {
struct ProgramConfig {
    std::mutex mutex;
    std::string name;
    std::string id;
};
ProgramConfig& config() {
    static ProgramConfig instance;
    return instance;
}
} // namespace

void set_program_name(const std::string& name) {
    std::lock_guard lock(config().mutex);
    config().name = name;
}

void set_program_id(const std::string& id) {
    std::lock_guard lock(config().mutex);
    config().id = id;
}

std::string get_program_name() {
    std::lock_guard lock(config().mutex);
    if (config().name.empty()) {
        throw std::runtime_error(
            "Program name has not been set. Run zarnikui::programconfig::set_program_name(...) first.");
    }
    return config().name;
}

std::string get_program_id() {
    std::lock_guard lock(config().mutex);
    if (config().id.empty()) {
        throw std::runtime_error("Program ID has not been set. Run zarnikui::programconfig::set_program_id(...) first.");
    }
    return config().id;
}

} // namespace zarnikui::programconfig
