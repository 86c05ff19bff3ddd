#pragma once
// The program's primary UI font: start-up registers its file (relative to the asset folder)
// and family name once, before the renderer is set up; the UI's set-up loads it and the base
// style sheet names its family. Any thread.
#include <string>

namespace zarnikui {

// Keeps copies; a second call replaces both.
void register_primary_font(const std::string& file, const std::string& family);
// Empty until registered.
std::string get_primary_font_file();
std::string get_primary_font_family();

} // namespace zarnikui
