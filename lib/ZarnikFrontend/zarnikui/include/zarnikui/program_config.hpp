#pragma once
// The program's name (shown in titles) and identifier (the name of its application-data
// folder). Start-up sets both before anything asks for the data folder.
#include <string>

namespace zarnikui::programconfig {

void set_program_name(const std::string& name);
void set_program_id(const std::string& id);
// Each getter throws std::runtime_error, naming its setter, while its value is unset or empty.
std::string get_program_name();
std::string get_program_id();

} // namespace zarnikui::programconfig
