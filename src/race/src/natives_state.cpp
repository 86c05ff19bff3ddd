#include "natives_state.hpp"

namespace vessik::race {

NativesState& natives_state() {
    static NativesState state;
    return state;
}

Settings& settings() {
    static Settings instance;
    return instance;
}

void reset_game_natives() { natives_state() = {}; }

} // namespace vessik::race
