#pragma once
// The program's primary UI font: start-up registers its file (relative to the asset folder)
// and family name once, before the renderer is set up; the UI's set-up loads it and the base
// style sheet names its family. Any thread.
#include <memory>
#include <string>

#include "uiengine/font_engine.hpp"

namespace zarnikui {

// Keeps copies; a second call replaces both.
void register_primary_font(const std::string& file, const std::string& family);
// Empty until registered.
std::string get_primary_font_file();
std::string get_primary_font_family();

// The UI's fonts, every path in the asset folder: "NotoEmoji-Regular.ttf" as the fallback face,
// "promptfont/promptfont.ttf" (the controller glyphs) and the primary font, with its bold face
// beside it when the file names a regular one ("Inter-Regular.otf" brings "Inter-Bold.otf").
// A face that cannot be read is skipped. Throws std::runtime_error "No primary font was
// registered with zarnikui::register_primary_font" while none is registered.
std::unique_ptr<uiengine::FontEngine> load_ui_fonts();

} // namespace zarnikui
