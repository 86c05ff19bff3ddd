// The online race's players as seen from this machine, while no online race runs.
#include "vessik/online/race_players.hpp"

namespace vessik::online {

bool race_active() { return first_local_race_player() >= 0; }
int32_t race_player_count() { return 0; }
int32_t first_local_race_player() { return -1; }
int32_t race_player_of_local(int32_t) { return -1; }
bool local_race_player(int32_t, int32_t&) { return false; }

int32_t setup_port(uint32_t, int32_t port_byte) { return port_byte; }
bool get_online_pedals(int32_t, float&, float&) { return false; }

} // namespace vessik::online
