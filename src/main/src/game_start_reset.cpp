// What the program's natives keep between calls, forgotten when the game starts on fresh memory.
#include "vessik/cars/game_natives.hpp"
#include "vessik/content/game_natives.hpp"
#include "vessik/host_callbacks.hpp"
#include "vessik/progress/game_natives.hpp"
#include "vessik/race/game_natives.hpp"

namespace vessik {

void game_start_natives_reset(uint8_t*, ozarur::GameContext*) {
    race::reset_game_natives();
    progress::reset_game_natives();
    content::reset_game_natives();
    cars::reset_local_records();
}

} // namespace vessik
