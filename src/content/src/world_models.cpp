#include "vessik/content/world_models.hpp"

#include <array>
#include <mutex>

namespace vessik {

namespace {

struct Table {
    std::mutex mutex;
    std::array<std::optional<WorldModel>, world_model_slots> slots;
};

Table& table() {
    static Table instance;
    return instance;
}

} // namespace

void place_world_model(uint32_t slot, const WorldModel& placement) {
    if (slot >= world_model_slots) return;
    std::lock_guard lock(table().mutex);
    table().slots[slot] = placement;
}

void hide_world_model(uint32_t slot) {
    if (slot >= world_model_slots) return;
    std::lock_guard lock(table().mutex);
    table().slots[slot].reset();
}

std::optional<WorldModel> world_model(uint32_t slot) {
    if (slot >= world_model_slots) return std::nullopt;
    std::lock_guard lock(table().mutex);
    return table().slots[slot];
}

void load_pellix_models(uint8_t*) {}

void reset_world_models() {
    std::lock_guard lock(table().mutex);
    table().slots.fill(std::nullopt);
}

} // namespace vessik
