#include "zarnikui/config/main_volume.hpp"

#include <algorithm>
#include <atomic>

namespace zarnikui::config {

namespace {
std::atomic<double> g_main_volume{100.0};
}

double get_main_volume() { return g_main_volume.load(); }
void set_main_volume(double percent) { g_main_volume.store(std::clamp(percent, 0.0, 100.0)); }

} // namespace zarnikui::config
