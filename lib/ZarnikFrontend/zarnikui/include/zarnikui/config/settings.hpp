#pragma once
// The built-in "general", "sound" and "graphics" configurations: their options, and the getters
// that other threads read (the input code, the UI frame, the audio output, the renderer's
// callbacks). The settings modal's creators (create_general_tab, create_sound_tab,
// create_graphics_tab) register each configuration with its tab and then add these options.
//
// Each getter reads an atomic copy of its option's value that every change of that value
// updates, so any thread may call it while the settings pages change the configuration. A
// getter called before its configuration exists throws std::runtime_error with
// "General config has not been created yet. Call create_general_tab() first." (or the sound
// and graphics forms); a value of the wrong kind throws std::bad_variant_access.
#include <cstdint>
#include <string>

#include "zarnikui/config/config.hpp"

namespace zarnikui::config {

// ---- General ----

struct GeneralTabOptions {
    bool has_rumble = false;  // "rumble_strength"
    bool has_gyro = false;    // "gyro_sensitivity"
    bool has_mouse = false;   // "mouse_sensitivity"
};

// "debug_mode", the chosen sensitivities, "joystick_deadzone" and "background_input_mode".
void add_general_options(zarnik::config::Config& general, const GeneralTabOptions& options);

zarnik::config::Config& get_general_config();
bool has_rumble_strength_option();
bool has_mouse_sensitivity_option();
double get_mouse_sensitivity();
double get_joystick_deadzone();
// "rumble_strength" in whole percent (0 turns rumble off).
int32_t get_rumble_strength();
bool get_background_input_enabled();
bool get_debug_mode();

// ---- Sound ----

// "main_volume".
void add_sound_options(zarnik::config::Config& sound);
bool sound_config_exists();
zarnik::config::Config& get_sound_config();
// Percent, 0 to 100 in use (a stored value is not clamped).
double get_main_volume();

// ---- Graphics ----

// Every display option with its rules, its renderer hand-over on load, save and change, and
// the stored form of "ds_option" (a number).
void add_graphics_options(zarnik::config::Config& graphics);
zarnik::config::Config& get_graphics_config();
// Builds the renderer's record from the current values and hands it to the runtime.
void apply_graphics_config();
// A change callback that hands the configuration to the renderer unless it runs at the load.
void add_apply_callback(zarnik::config::Config& config, const std::string& option_id);
// Flips "wm_option" between windowed and fullscreen; the renderer follows at once.
void toggle_fullscreen();
// The device's limits: without programmable sample positions anti-aliasing is unavailable;
// otherwise the choices above `max_msaa_option` (0 none, 1 2x, 2 4x, 3 8x) are disabled.
void update_msaa_option(bool sample_positions_supported, int32_t max_msaa_option);
// The display's refresh rate in whole hertz; 0 changes nothing.
void set_display_refresh_rate(uint32_t hertz);
zarnik::config::ConfigValue get_graphics_option_value(const std::string& option_id,
                                                       zarnik::config::OptionChangeContext context);
// The detail text and the hidden state of "ds_option" for a "res_option" value.
void update_downsampling_option(uint32_t resolution, zarnik::config::OptionChangeContext context);
std::string make_framerate_description(uint32_t hertz);

// Clears the created flags and the copies (the registry's reset calls it).
void reset_builtin_settings();

} // namespace zarnikui::config
