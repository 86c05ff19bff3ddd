#pragma once
// The sound settings' main volume, in percent (0..100, 100 until set). The audio output scales
// the game's sound and the program's own sources by it as it converts each buffer. Any thread
// may read it.
//
// The settings registry will hold it as the sound page's "main_volume" option; until then this
// is the value's one home.
namespace zarnikui::config {

double get_main_volume();
// Values outside 0..100 are clamped.
void set_main_volume(double percent);

} // namespace zarnikui::config
