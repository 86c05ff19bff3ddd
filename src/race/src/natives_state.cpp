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

void install_patched_paint_tables(uint32_t rgba8888, uint32_t rgba5551) {
    natives_state().paint_table_8888 = rgba8888;
    natives_state().paint_table_5551 = rgba5551;
}

} // namespace vessik::race
