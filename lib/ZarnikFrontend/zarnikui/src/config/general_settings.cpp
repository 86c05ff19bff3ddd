// The built-in general and sound configurations and their getters.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <variant>

#include "builtin_settings.hpp"
#include "zarnikui/config/registry.hpp"
#include "zarnikui/config/settings.hpp"

namespace zarnikui::config {

using zarnik::config::Config;
using zarnik::config::ConfigValue;

namespace {

// The copies other threads read. A number copy holds NaN and a choice or switch copy -1 while
// the option is missing or holds a value of another kind, which the getter reports as the
// configuration itself would (std::bad_variant_access).
struct GeneralCopies {
    std::atomic<bool> general_created{false};
    std::atomic<bool> sound_created{false};
    std::atomic<bool> has_rumble{false};
    std::atomic<bool> has_mouse{false};
    std::atomic<int32_t> debug_mode{-1};
    std::atomic<double> rumble_strength{std::numeric_limits<double>::quiet_NaN()};
    std::atomic<double> mouse_sensitivity{std::numeric_limits<double>::quiet_NaN()};
    std::atomic<double> joystick_deadzone{std::numeric_limits<double>::quiet_NaN()};
    std::atomic<int64_t> background_input_mode{-1};
    std::atomic<double> main_volume{std::numeric_limits<double>::quiet_NaN()};
};

GeneralCopies& copies() {
    static GeneralCopies c;
    return c;
}

void require_general() {
    if (!copies().general_created.load()) {
        throw std::runtime_error("General config has not been created yet. Call create_general_tab() first.");
    }
}

void require_sound() {
    if (!copies().sound_created.load()) {
        throw std::runtime_error("sound config has not been created yet. Call create_sound_tab() first.");
    }
}

double number_copy(const std::atomic<double>& copy) {
    double value = copy.load();
    if (std::isnan(value)) {
        throw std::bad_variant_access();
    }
    return value;
}

} // namespace

void watch_number(Config& config, const std::string& id, std::atomic<double>& copy) {
    config.add_option_value_watcher(id, [&copy](const ConfigValue& value) {
        const double* number = std::get_if<double>(&value);
        copy.store(number != nullptr ? *number : std::numeric_limits<double>::quiet_NaN());
    });
}

// ---- General ----

void add_general_options(Config& general, const GeneralTabOptions& options) {
    GeneralCopies& c = copies();
    general.add_bool_option("debug_mode", "Debug Mode", "Enables debugging features.", false, true);
    if (options.has_rumble) {
        general.add_percent_option(
            "rumble_strength", "Rumble Strength",
            "Controls the strength of rumble when using a controller that supports it. <b>Setting this to zero will "
            "disable rumble.</b>",
            25, false);
    }
    if (options.has_gyro) {
        general.add_percent_option(
            "gyro_sensitivity", "Gyro Sensitivity",
            "Controls the sensitivity of gyro aiming when using items in first person for controllers that support "
            "it.<b>Setting this to zero will disable gyro.</b><br /><br /><b>Note: To recalibrate controller gyro, set "
            "the controller down on a still, flat surface for 5 seconds.</b>",
            25, false);
    }
    if (options.has_mouse) {
        general.add_percent_option(
            "mouse_sensitivity", "Mouse Sensitivity",
            "Controls the sensitivity of mouse aiming when using items in first person. <b>Setting this to zero will "
            "disable mouse aiming.</b><br /><br /><b>Note: This option does not allow mouse buttons to activate "
            "items. Mouse aiming is intended to be used with inputs that are mapped to mouse movement, such as gyro "
            "on Steam Deck.</b>",
            0, false);
    }
    general.add_percent_option("joystick_deadzone", "Joystick Deadzone", "Applies a deadzone to joystick inputs.", 5,
                               false);
    general.add_enum_option("background_input_mode", "Background Input Mode",
                            "Allows the game to read controller input when out of focus.<br/><b>This setting does not "
                            "affect keyboard input.</b>",
                            {{0, "Off", "Off"}, {1, "On", "On"}}, 1, false);

    general.add_option_value_watcher("debug_mode", [&c](const ConfigValue& value) {
        const bool* on = std::get_if<bool>(&value);
        c.debug_mode.store(on != nullptr ? int32_t(*on) : -1);
    });
    if (options.has_rumble) {
        watch_number(general, "rumble_strength", c.rumble_strength);
    }
    if (options.has_mouse) {
        watch_number(general, "mouse_sensitivity", c.mouse_sensitivity);
    }
    watch_number(general, "joystick_deadzone", c.joystick_deadzone);
    general.add_option_value_watcher("background_input_mode", [&c](const ConfigValue& value) {
        const uint32_t* mode = std::get_if<uint32_t>(&value);
        c.background_input_mode.store(mode != nullptr ? int64_t(*mode) : -1);
    });
    c.has_rumble.store(options.has_rumble);
    c.has_mouse.store(options.has_mouse);
    c.general_created.store(true);
}

Config& get_general_config() {
    require_general();
    return get_config("general");
}

bool has_rumble_strength_option() {
    require_general();
    return copies().has_rumble.load();
}

bool has_mouse_sensitivity_option() {
    require_general();
    return copies().has_mouse.load();
}

double get_mouse_sensitivity() {
    require_general();
    return number_copy(copies().mouse_sensitivity);
}

double get_joystick_deadzone() {
    require_general();
    return number_copy(copies().joystick_deadzone);
}

int32_t get_rumble_strength() {
    require_general();
    double value = number_copy(copies().rumble_strength);
    return int32_t(std::clamp(value, double(std::numeric_limits<int32_t>::min()),
                              double(std::numeric_limits<int32_t>::max())));
}

bool get_background_input_enabled() {
    require_general();
    int64_t mode = copies().background_input_mode.load();
    if (mode < 0) {
        throw std::bad_variant_access();
    }
    return mode == 1;
}

bool get_debug_mode() {
    require_general();
    int32_t on = copies().debug_mode.load();
    if (on < 0) {
        throw std::bad_variant_access();
    }
    return on == 1;
}

// ---- Sound ----

void add_sound_options(Config& sound) {
    sound.add_percent_option("main_volume", "Main Volume", "Controls the main volume of the game.", 100, false);
    watch_number(sound, "main_volume", copies().main_volume);
    copies().sound_created.store(true);
}

bool sound_config_exists() { return copies().sound_created.load(); }

Config& get_sound_config() {
    require_sound();
    return get_config("sound");
}

double get_main_volume() {
    require_sound();
    return number_copy(copies().main_volume);
}

void reset_builtin_settings() {
    GeneralCopies& c = copies();
    constexpr double none = std::numeric_limits<double>::quiet_NaN();
    c.general_created = false;
    c.sound_created = false;
    c.has_rumble = false;
    c.has_mouse = false;
    c.debug_mode = -1;
    c.rumble_strength = none;
    c.mouse_sensitivity = none;
    c.joystick_deadzone = none;
    c.background_input_mode = -1;
    c.main_volume = none;
    reset_graphics_settings();
}

} // namespace zarnikui::config
