#include "vessik/race/simulation.hpp"

#include <atomic>
#include <cstdlib>

namespace vessik {

namespace {
std::atomic<uint8_t*> g_saved_rdram{nullptr};
}

bool sim_switch_on(const char* value) { return value != nullptr && value[0] != '\0' && value[0] != '0'; }

bool sim_enabled() {
    static const bool on = sim_switch_on(std::getenv("VESSIK_SIM"));
    return on;
}

std::filesystem::path sim_data_dir() {
    static const std::filesystem::path folder = [] {
        const char* value = std::getenv("VESSIK_DATA_DIR");
        if (!sim_enabled() || value == nullptr || value[0] == '\0') {
            return std::filesystem::path();
        }
        return std::filesystem::path(reinterpret_cast<const char8_t*>(value));
    }();
    return folder;
}

uint8_t* get_saved_rdram() { return g_saved_rdram.load(); }
void save_rdram(uint8_t* rdram) { g_saved_rdram.store(rdram); }

} // namespace vessik
