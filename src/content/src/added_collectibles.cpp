#include "vessik/content/added_collectibles.hpp"

namespace vessik {

namespace {

constexpr int32_t first_game_track_count = 7;
// The first game's own keys: its first 6, 7, 8, 8, 8, 8, 8 bits, with three more keys on
// track 2 and three on track 3 in bits 9..11 (0xE00) and 8, 9, 11 (0xB00).
constexpr uint16_t own_keys[first_game_track_count] = {0x3F, 0x7F | 0xE00, 0xFF | 0xB00, 0xFF, 0xFF, 0xFF, 0xFF};

} // namespace

uint16_t collectible_bits(int32_t slot, bool) {
    if (slot >= 0 && slot < first_game_track_count) return own_keys[slot];
    return 0;
}

int32_t current_track_collectible_slot() { return -1; }

} // namespace vessik

namespace vessik::arcadepellix {
void checkpoint_models(uint8_t*, ozarur::GameContext*) {}
} // namespace vessik::arcadepellix
