#pragma once
// The launcher's screen on the UI: the game's options menu with the logo, the progress box with
// its bar and status line, and the "Locate ROM" and "Exit" entries. The UI's set-up calls
// launcher_init once; the UI frame calls launcher_frame while the launcher is shown, which runs
// the launcher's step (launcher.hpp) and shows its progress. Both run on the UI's thread with
// the launcher's context open.
#include <string>

namespace zarnikui {
class LauncherMenu;
}

namespace vessik {

void launcher_init(zarnikui::LauncherMenu* menu);
void launcher_frame(zarnikui::LauncherMenu* menu);

// The status line: "Building <item>" while an item is built, else "Starting" once finished,
// else "Getting ready".
std::string launcher_status_text(const std::string& current_item, bool finished);

// The program's UI wiring at start-up: the primary font, the launcher's callbacks and game, the
// settings tabs the launcher opens, and the input layer's hooks into the UI.
void set_up_program_ui();

} // namespace vessik
