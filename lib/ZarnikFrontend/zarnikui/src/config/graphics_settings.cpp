// The built-in graphics configuration and its hand-over to the renderer.
#include <nlohmann/json.hpp>

#include <atomic>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "builtin_settings.hpp"
#include "ozarur/renderer.hpp"
#include "zarnikui/config/registry.hpp"
#include "zarnikui/config/settings.hpp"

namespace zarnikui::config {

using zarnik::config::Config;
using zarnik::config::ConfigValue;
using zarnik::config::OptionChangeContext;
using json = nlohmann::json;

namespace {

std::atomic<bool> g_graphics_created{false};

Config& graphics() {
    if (!g_graphics_created.load()) {
        throw std::runtime_error("Graphics config has not been created yet. Call create_graphics_tab() first.");
    }
    return get_config("graphics");
}

int32_t enum_field(const Config& config, const std::string& id) {
    return int32_t(std::get<uint32_t>(config.get_option_value(id)));
}

const char* downsampling_text(uint32_t resolution, uint32_t downsampling) {
    switch (resolution) {
    case 0:
        return downsampling == 2 ? "Rendered in 480p and scaled to 240p"
               : downsampling == 4 ? "Rendered in 960p and scaled to 240p"
                                   : "";
    case 1:
        return downsampling == 2 ? "Rendered in 960p and scaled to 480p"
               : downsampling == 4 ? "Rendered in 4K and scaled to 480p"
                                   : "";
    default:
        return "Downsampling is not available at auto resolution";
    }
}

// "ds_option" is stored as the factor itself. A stored kind the parser cannot read (a string,
// an array) gives the default, as any other option's wrong kind does.
ConfigValue parse_downsampling(const json& stored) {
    if (stored.is_number_integer()) {
        return uint32_t(stored.is_number_unsigned() ? stored.get<uint64_t>() : uint64_t(stored.get<int64_t>()));
    }
    if (stored.is_number_float()) {
        double value = std::trunc(stored.get<double>());
        return std::isfinite(value) ? uint32_t(uint64_t(int64_t(std::clamp(value, -9.2e18, 9.2e18)))) : uint32_t(0);
    }
    if (stored.is_boolean()) {
        return uint32_t(stored.get<bool>() ? 1 : 0);
    }
    return uint32_t(0);
}

} // namespace

std::string make_framerate_description(uint32_t hertz) {
    return "Sets the game's output framerate. This option does not affect gameplay.<br /><br /><zarnik-color "
           "primary>Variable</zarnik-color> follows whatever framerate the display actually reaches, up to its "
           "refresh rate. Use it with an external frame limiter, a variable refresh rate display, or when the "
           "framerate can't hold the refresh rate.<br /><br />Note: If you have issues with <zarnik-color "
           "primary>Display</zarnik-color> mode while using an external frame limiter, use <zarnik-color "
           "primary>Variable</zarnik-color> mode, or <zarnik-color primary>Manual</zarnik-color> mode configured to "
           "that same frame limit.<br /><br /><zarnik-color primary>Detected display refresh rate: " +
           std::to_string(hertz) + "hz</zarnik-color>";
}

void add_graphics_options(Config& config) {
    g_graphics_created.store(true);
    config.set_save_callback(apply_graphics_config);
    config.set_load_callback(apply_graphics_config);
    config.add_bool_option("developer_mode", "Dev Mode", "Enables developer features.", false, true);
    config.add_enum_option(
        "res_option", "Resolution",
        "Sets the output resolution of the game. <zarnik-color primary>Original</zarnik-color> matches the game's "
        "original 240p resolution. <zarnik-color primary>Original 2x</zarnik-color> will render at 480p. "
        "<zarnik-color primary>Auto</zarnik-color> will scale based on the game window's resolution.",
        {{0, "Original", "Original"}, {1, "Original2x", "Original 2x"}, {2, "Auto", "Auto"}}, 2, false);
    config.add_option_change_callback("res_option", [](ConfigValue value, ConfigValue, OptionChangeContext context) {
        update_downsampling_option(std::get<uint32_t>(value), context);
        if (context != OptionChangeContext::Loaded) {
            apply_graphics_config();
        }
    });
    config.add_enum_option(
        "ds_option", "Downsampling Quality",
        "Renders at a higher resolution and scales it down to the output resolution for increased quality. Only "
        "available in <zarnik-color primary>Original</zarnik-color> and <zarnik-color primary>Original "
        "2x</zarnik-color> resolution.<br /><br />Note: <zarnik-color primary>4x</zarnik-color> downsampling "
        "quality at <zarnik-color primary>Original 2x</zarnik-color> resolution may cause performance issues on low "
        "end devices, as it will cause the game to render <zarnik-color warning>at almost 4k internal "
        "resolution</zarnik-color>.",
        {{0, "Off", "Off"}, {2, "2x", "2x"}, {4, "4x", "4x"}}, 0, false);
    config.add_option_change_callback("ds_option", [](ConfigValue, ConfigValue, OptionChangeContext context) {
        update_downsampling_option(std::get<uint32_t>(get_graphics_option_value("res_option", context)), context);
        if (context != OptionChangeContext::Loaded) {
            apply_graphics_config();
        }
    });
    config.add_option_disabled_dependency("ds_option", "res_option", {uint32_t(2)});
    config.set_option_json_parser("ds_option", parse_downsampling);
    config.set_option_json_serializer("ds_option", [](const ConfigValue& value) -> json {
        return std::get<uint32_t>(value);
    });
    config.add_enum_option(
        "ar_option", "Aspect Ratio",
        "Sets the horizontal aspect ratio. <zarnik-color primary>Original</zarnik-color> uses the game's original "
        "4:3 aspect ratio. <zarnik-color primary>Expand</zarnik-color> will adjust to match the game window's "
        "aspect ratio.",
        {{0, "Original", "Original"}, {1, "Expand", "Expand"}}, 1, false);
    config.add_enum_option(
        "wm_option", "Window Mode",
        "Sets whether the game should display <zarnik-color primary>Windowed</zarnik-color> or <zarnik-color "
        "primary>Fullscreen</zarnik-color>. You can also use <zarnik-color primary>F11</zarnik-color> or "
        "<zarnik-color primary>Alt + Enter</zarnik-color> to toggle this option.",
        {{0, "Windowed", "Windowed"}, {1, "Fullscreen", "Fullscreen"}}, 0, false);
    std::string framerate = make_framerate_description(60);
    config.add_enum_option(
        "rr_option", "Framerate", framerate,
        {{0, "Original", "Original"}, {1, "Display", "Display"}, {2, "Manual", "Manual"}, {3, "Variable", "Variable"}},
        3, false);
    config.add_number_option("rr_manual_value", "", framerate, 20, 240, 1, 0, false, 60, false);
    config.add_option_hidden_dependency("rr_manual_value", "rr_option", {uint32_t(0), uint32_t(1), uint32_t(3)});
    config.add_enum_option(
        "msaa_option", "MS Anti-Aliasing",
        "Sets the multisample anti-aliasing (MSAA) quality level. This reduces jagged edges in the final image at the "
        "expense of rendering performance.<br /><br /><zarnik-color primary>Note: This option won't be available if "
        "your GPU does not support programmable MSAA sample positions, as it is currently required to avoid "
        "rendering glitches.</zarnik-color>",
        {{0, "None", "None"}, {1, "MSAA2X", "2X"}, {2, "MSAA4X", "4X"}}, 1, false);
    config.add_enum_option(
        "hr_option", "HUD Placement",
        "Adjusts the placement of HUD elements to fit the selected aspect ratio. <zarnik-color "
        "primary>Expand</zarnik-color> will use the aspect ratio of the game's output window.",
        {{0, "Original", "Original"}, {1, "Clamp16x9", "16:9"}, {2, "Expand", "Expand"}}, 1, false);
    config.add_enum_option(
        "api_option", "Graphics API",
        "Selects the graphics API to use. <zarnik-color primary>Auto</zarnik-color> picks the best one for your "
        "system. Try <zarnik-color primary>Vulkan</zarnik-color> if the game crashes or freezes on your graphics "
        "card.<br /><br /><b>Takes effect after restarting the game.</b>",
        {{0, "Auto", "Auto"}, {1, "D3D12", "D3D12"}, {2, "Vulkan", "Vulkan"}}, 0, false);
    config.add_enum_option("hpfb_option", "High Precision Framebuffer",
                           "Sets whether to use a high precision framebuffer.",
                           {{0, "Auto", "Auto"}, {1, "On", "On"}, {2, "Off", "Off"}}, 2, true);
    for (const char* id : {"developer_mode", "ar_option", "wm_option", "rr_option", "rr_manual_value", "msaa_option",
                           "hr_option", "api_option", "hpfb_option"}) {
        add_apply_callback(config, id);
    }
}

Config& get_graphics_config() { return graphics(); }

void apply_graphics_config() {
    const Config& config = graphics();
    ozarur::renderer::GraphicsConfig record;
    record.developer_mode = std::get<bool>(config.get_option_value("developer_mode"));
    record.res_option = enum_field(config, "res_option");
    record.wm_option = enum_field(config, "wm_option");
    record.hr_option = enum_field(config, "hr_option");
    record.api_option = enum_field(config, "api_option");
    record.ar_option = enum_field(config, "ar_option");
    record.msaa_option = enum_field(config, "msaa_option");
    record.rr_option = enum_field(config, "rr_option");
    record.hpfb_option = enum_field(config, "hpfb_option");
    record.rr_manual_value = zarnik::config::truncate_to_int32(std::get<double>(config.get_option_value("rr_manual_value")));
    record.ds_option = enum_field(config, "ds_option");
    ozarur::renderer::set_graphics_config(record);
}

void add_apply_callback(Config& config, const std::string& option_id) {
    config.add_option_change_callback(option_id, [](ConfigValue, ConfigValue, OptionChangeContext context) {
        if (context != OptionChangeContext::Loaded) {
            apply_graphics_config();
        }
    });
}

void toggle_fullscreen() {
    Config& config = graphics();
    uint32_t mode = std::get<uint32_t>(config.get_option_value("wm_option"));
    config.store_option_value("wm_option", uint32_t(mode == 0 ? 1 : 0));
}

void update_msaa_option(bool sample_positions_supported, int32_t max_msaa_option) {
    Config& config = graphics();
    if (!sample_positions_supported) {
        config.set_option_description("msaa_option", "Not available (missing sample positions support)");
        config.set_option_disabled("msaa_option", true);
        return;
    }
    if (max_msaa_option <= 0) {
        config.set_enum_value_disabled("msaa_option", 1, true);
        config.set_enum_value_disabled("msaa_option", 2, true);
    } else if (max_msaa_option == 1) {
        config.set_enum_value_disabled("msaa_option", 2, true);
    }
}

void set_display_refresh_rate(uint32_t hertz) {
    if (hertz == 0) {
        return;
    }
    Config& config = graphics();
    std::string text = make_framerate_description(hertz);
    config.set_option_schema_description("rr_option", text);
    config.set_option_schema_description("rr_manual_value", text);
}

ConfigValue get_graphics_option_value(const std::string& option_id, OptionChangeContext context) {
    Config& config = graphics();
    return context == OptionChangeContext::Pending ? config.get_pending_option_value(option_id)
                                                   : config.get_option_value(option_id);
}

void update_downsampling_option(uint32_t resolution, OptionChangeContext context) {
    Config& config = graphics();
    uint32_t downsampling = std::get<uint32_t>(get_graphics_option_value("ds_option", context));
    config.set_option_description("ds_option", downsampling_text(resolution, downsampling));
    config.set_option_hidden("ds_option", resolution != 0);
}

void reset_graphics_settings() { g_graphics_created.store(false); }

} // namespace zarnikui::config
