#pragma once
// Simulation mode: the program runs without display or audio, in a data folder of its own, so
// that scripts and tests can drive whole runs. The switches are read from the environment once,
// at their first use, and kept for the life of the program.
//   VESSIK_SIM       on when set and its first character is neither '0' nor the end
//   VESSIK_DATA_DIR  the run's data folder (UTF-8); only used in simulation mode
#include <cstdint>
#include <filesystem>

namespace vessik {

bool sim_enabled();
// Empty unless simulation mode is on and VESSIK_DATA_DIR is set and not empty.
std::filesystem::path sim_data_dir();

// The rule of the on/off switches, for a variable's value (null when unset).
bool sim_switch_on(const char* value);

// The game memory the file-override natives saw last; null before their first call.
uint8_t* get_saved_rdram();
void save_rdram(uint8_t* rdram);

} // namespace vessik
