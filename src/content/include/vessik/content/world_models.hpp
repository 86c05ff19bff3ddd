#pragma once
// The world-model table: models the program places into the race world (the sequel's coin
// glows among them), drawn into each player's view every frame. 452 slots behind one lock,
// taken after any lock of the callers (the progress store's among them).
#include <cstdint>
#include <optional>
#include <string>

namespace vessik {

inline constexpr uint32_t world_model_slots = 452;

struct WorldModel {
    std::string model;
    float orientation[9] = {};
    float position[3] = {};
    uint32_t colour = 0;  // 0xRRGGBBAA
    int32_t player_filter = -1;  // -1 all players
    uint8_t flags_a[2] = {};
    float value = 0.0f;
    uint8_t flags_b[2] = {};
};

// Slots above 451 are ignored.
void place_world_model(uint32_t slot, const WorldModel& placement);
void hide_world_model(uint32_t slot);
// What the slot shows; none when it is off.
std::optional<WorldModel> world_model(uint32_t slot);
// Loads the sequel's models and registers their display lists for the table. No sequel source
// is loaded yet, so there is nothing to register.
void load_pellix_models(uint8_t* rdram);
// Turns every slot off (a new game on fresh game memory).
void reset_world_models();

} // namespace vessik
