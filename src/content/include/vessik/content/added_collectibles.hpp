#pragma once
// The collectibles that exist on the first game's tracks, for the progress store's points and
// the coin hooks. The table of added collectibles (keys of installed track mods) is empty until
// the arcade import fills it, so only the game's own keys count.
#include <cstdint>

#include "ozarur/game_context.hpp"

namespace vessik {

// Mask of the collectibles in slot 0..6 (the first game's tracks 1..7) or 17 (its PlayStation
// track); with `installed_only`, added keys count only for track mods installed now. 0 for any
// other slot.
uint16_t collectible_bits(int32_t slot, bool installed_only);
// The collectible slot the table gives the chosen track mod; -1 when none.
int32_t current_track_collectible_slot();

} // namespace vessik

namespace vessik::arcadepellix {
// Per-frame step of the arcade checkpoint banners (their option is off until the arcade import
// is built: nothing to do).
void checkpoint_models(uint8_t* rdram, ozarur::GameContext* context);
} // namespace vessik::arcadepellix
