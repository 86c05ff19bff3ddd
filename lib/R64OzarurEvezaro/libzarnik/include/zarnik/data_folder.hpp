#pragma once
// The folder that holds the user's data (saves, settings, mods), chosen once at start-up and
// read from any thread afterwards.
#include <filesystem>

namespace zarnik {

void set_data_folder(std::filesystem::path folder);
std::filesystem::path get_data_folder();

} // namespace zarnik
