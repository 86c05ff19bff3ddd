// The built-in general, sound and graphics configurations: their options and texts, the getters
// other threads read, and the graphics record the renderer receives.
#include "zarnikui/config/settings.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <atomic>
#include <thread>

#include "config_fixture.hpp"
#include "ozarur/renderer.hpp"
#include "zarnikui/config/registry.hpp"

namespace zarnikui::config {
namespace {

using zarnik::config::Config;
using zarnik::config::ConfigOptionType;
using zarnik::config::ConfigValue;
using zarnik::config::OptionStateChangeKind;

class SettingsTest : public zarnik::config::ConfigFolderTest {
protected:
    void TearDown() override {
        ozarur::renderer::set_graphics_config({});
        ConfigFolderTest::TearDown();
    }
    Config& make_general(GeneralTabOptions options) {
        Config& general = register_config("General", "general", false);
        add_general_options(general, options);
        return general;
    }
    Config& make_graphics() {
        Config& graphics = register_config("Graphics", "graphics", false);
        add_graphics_options(graphics);
        return graphics;
    }
    // The renderer's record, marked first so that a hand-over shows.
    static void mark_renderer() {
        ozarur::renderer::GraphicsConfig marked;
        marked.rr_manual_value = -77;
        ozarur::renderer::set_graphics_config(marked);
    }
    static bool renderer_marked() { return ozarur::renderer::get_graphics_config().rr_manual_value == -77; }
};

using zarnik::config::runtime_error_of;

TEST_F(SettingsTest, GettersRefuseBeforeTheirConfigurationExists) {
    const std::string general = "General config has not been created yet. Call create_general_tab() first.";
    const std::string sound = "sound config has not been created yet. Call create_sound_tab() first.";
    const std::string graphics = "Graphics config has not been created yet. Call create_graphics_tab() first.";
    EXPECT_EQ(runtime_error_of([] { get_general_config(); }), general);
    EXPECT_EQ(runtime_error_of([] { get_joystick_deadzone(); }), general);
    EXPECT_EQ(runtime_error_of([] { get_rumble_strength(); }), general);
    EXPECT_EQ(runtime_error_of([] { get_background_input_enabled(); }), general);
    EXPECT_EQ(runtime_error_of([] { get_debug_mode(); }), general);
    EXPECT_EQ(runtime_error_of([] { get_sound_config(); }), sound);
    EXPECT_EQ(runtime_error_of([] { get_main_volume(); }), sound);
    EXPECT_EQ(runtime_error_of([] { toggle_fullscreen(); }), graphics);
    EXPECT_EQ(runtime_error_of([] { apply_graphics_config(); }), graphics);
    EXPECT_EQ(runtime_error_of([] { set_display_refresh_rate(60); }), graphics);
    EXPECT_EQ(runtime_error_of([] { get_config("general"); }), "Could not find config with ID 'general'.");
}

TEST_F(SettingsTest, GeneralOptionsWithRumbleOnly) {
    Config& general = make_general({.has_rumble = true});
    struct Row {
        const char* id;
        const char* name;
        ConfigOptionType type;
        ConfigValue default_value;
        bool hidden;
        const char* description;
    } rows[] = {
        {"debug_mode", "Debug Mode", ConfigOptionType::Bool, false, true, "Enables debugging features."},
        {"rumble_strength", "Rumble Strength", ConfigOptionType::Number, 25.0, false,
         "Controls the strength of rumble when using a controller that supports it. <b>Setting this to zero will "
         "disable rumble.</b>"},
        {"joystick_deadzone", "Joystick Deadzone", ConfigOptionType::Number, 5.0, false,
         "Applies a deadzone to joystick inputs."},
        {"background_input_mode", "Background Input Mode", ConfigOptionType::Enum, uint32_t(1), false,
         "Allows the game to read controller input when out of focus.<br/><b>This setting does not affect keyboard "
         "input.</b>"},
    };
    const auto& options = general.get_config_schema().options;
    ASSERT_EQ(options.size(), std::size(rows));
    for (std::size_t i = 0; i < options.size(); i++) {
        EXPECT_EQ(options[i].id, rows[i].id);
        EXPECT_EQ(options[i].name, rows[i].name);
        EXPECT_EQ(options[i].type, rows[i].type);
        EXPECT_EQ(options[i].default_value(), rows[i].default_value);
        EXPECT_EQ(options[i].hidden, rows[i].hidden);
        EXPECT_EQ(options[i].description, rows[i].description);
    }
    const auto& rumble = std::get<zarnik::config::ConfigOptionNumber>(options[1].data);
    EXPECT_EQ((std::tuple{rumble.min, rumble.max, rumble.step, rumble.precision, rumble.percent}),
              (std::tuple{0.0, 100.0, 1.0, 0, true}));
    EXPECT_EQ(std::get<zarnik::config::ConfigOptionEnum>(options[3].data).choices,
              (std::vector<zarnik::config::EnumChoice>{{0, "Off", "Off"}, {1, "On", "On"}}));
    EXPECT_TRUE(has_rumble_strength_option());
    EXPECT_FALSE(has_mouse_sensitivity_option());
    EXPECT_THROW(get_mouse_sensitivity(), std::bad_variant_access);
    EXPECT_EQ(&get_general_config(), &general);
}

TEST_F(SettingsTest, GeneralGettersFollowEveryStore) {
    Config& general = make_general({.has_rumble = true, .has_gyro = true, .has_mouse = true});
    EXPECT_EQ(general.get_config_schema().options.size(), 6u);
    EXPECT_EQ((std::tuple{get_rumble_strength(), get_joystick_deadzone(), get_mouse_sensitivity(),
                          get_background_input_enabled(), get_debug_mode()}),
              (std::tuple{25, 5.0, 0.0, true, false}));
    struct Case {
        uint32_t mode;
        bool enabled;
    } modes[] = {{0, false}, {1, true}, {5, false}};
    for (const auto& c : modes) {
        general.store_option_value("background_input_mode", c.mode);
        EXPECT_EQ(get_background_input_enabled(), c.enabled) << c.mode;
    }
    general.set_option_value("rumble_strength", 62.9);
    general.store_option_value("joystick_deadzone", 12.0);
    general.store_option_value("debug_mode", true);
    EXPECT_EQ((std::tuple{get_rumble_strength(), get_joystick_deadzone(), get_debug_mode()}),
              (std::tuple{62, 12.0, true}));
    // A value of another kind reads as the configuration would: a bad variant.
    general.store_option_value("joystick_deadzone", std::string("x"));
    EXPECT_THROW(get_joystick_deadzone(), std::bad_variant_access);

    // The load reaches the copies too.
    zarnik::config::write_text(folder / "general.json", R"({"rumble_strength": 7, "background_input_mode": "off"})");
    zarnik::config::parse_config_storage(general, {});
    EXPECT_EQ(get_rumble_strength(), 7);
    EXPECT_FALSE(get_background_input_enabled());
}

TEST_F(SettingsTest, GettersReadSafelyWhileTheUiThreadStores) {
    Config& general = make_general({.has_rumble = true});
    std::atomic<bool> done{false};
    std::thread reader([&] {
        while (!done.load()) {
            double value = get_joystick_deadzone();
            EXPECT_TRUE(value == 10.0 || value == 20.0 || value == 5.0) << value;
        }
    });
    for (int i = 0; i < 2000; i++) general.store_option_value("joystick_deadzone", i % 2 ? 10.0 : 20.0);
    done = true;
    reader.join();
}

TEST_F(SettingsTest, SoundMainVolume) {
    Config& sound = register_config("Sound", "sound", false);
    EXPECT_FALSE(sound_config_exists());
    add_sound_options(sound);
    const auto& option = sound.get_option(0);
    EXPECT_EQ((std::tuple{option.id, option.name, option.description}),
              (std::tuple{std::string("main_volume"), std::string("Main Volume"),
                          std::string("Controls the main volume of the game.")}));
    EXPECT_EQ(get_main_volume(), 100.0);
    sound.store_option_value("main_volume", 0.0);
    EXPECT_EQ(get_main_volume(), 0.0);
    EXPECT_EQ(&get_sound_config(), &sound);
}

TEST_F(SettingsTest, GraphicsOptionsAndTheirDefaultsReachTheRenderer) {
    mark_renderer();
    Config& graphics = make_graphics();
    struct Row {
        const char* id;
        const char* name;
        ConfigValue default_value;
        bool hidden;
        std::vector<std::string> keys;
    } rows[] = {
        {"developer_mode", "Dev Mode", false, true, {}},
        {"res_option", "Resolution", uint32_t(2), false, {"Original", "Original2x", "Auto"}},
        {"ds_option", "Downsampling Quality", uint32_t(0), false, {"Off", "2x", "4x"}},
        {"ar_option", "Aspect Ratio", uint32_t(1), false, {"Original", "Expand"}},
        {"wm_option", "Window Mode", uint32_t(0), false, {"Windowed", "Fullscreen"}},
        {"rr_option", "Framerate", uint32_t(3), false, {"Original", "Display", "Manual", "Variable"}},
        {"rr_manual_value", "", 60.0, false, {}},
        {"msaa_option", "MS Anti-Aliasing", uint32_t(1), false, {"None", "MSAA2X", "MSAA4X"}},
        {"hr_option", "HUD Placement", uint32_t(1), false, {"Original", "Clamp16x9", "Expand"}},
        {"api_option", "Graphics API", uint32_t(0), false, {"Auto", "D3D12", "Vulkan"}},
        {"hpfb_option", "High Precision Framebuffer", uint32_t(2), true, {"Auto", "On", "Off"}},
    };
    const auto& options = graphics.get_config_schema().options;
    ASSERT_EQ(options.size(), std::size(rows));
    for (std::size_t i = 0; i < options.size(); i++) {
        EXPECT_EQ(options[i].id, rows[i].id);
        EXPECT_EQ(options[i].name, rows[i].name);
        EXPECT_EQ(options[i].default_value(), rows[i].default_value) << rows[i].id;
        EXPECT_EQ(options[i].hidden, rows[i].hidden) << rows[i].id;
        std::vector<std::string> keys;
        if (auto* e = std::get_if<zarnik::config::ConfigOptionEnum>(&options[i].data)) {
            for (const auto& choice : e->choices) keys.push_back(choice.key);
        }
        EXPECT_EQ(keys, rows[i].keys) << rows[i].id;
    }
    // The help texts, whole.
    const std::string framerate = make_framerate_description(60);
    const std::pair<const char*, std::string> texts[] = {
        {"developer_mode", "Enables developer features."},
        {"res_option",
         "Sets the output resolution of the game. <zarnik-color primary>Original</zarnik-color> matches the game's "
         "original 240p resolution. <zarnik-color primary>Original 2x</zarnik-color> will render at 480p. "
         "<zarnik-color primary>Auto</zarnik-color> will scale based on the game window's resolution."},
        {"ds_option",
         "Renders at a higher resolution and scales it down to the output resolution for increased quality. Only "
         "available in <zarnik-color primary>Original</zarnik-color> and <zarnik-color primary>Original "
         "2x</zarnik-color> resolution.<br /><br />Note: <zarnik-color primary>4x</zarnik-color> downsampling quality "
         "at <zarnik-color primary>Original 2x</zarnik-color> resolution may cause performance issues on low end "
         "devices, as it will cause the game to render <zarnik-color warning>at almost 4k internal "
         "resolution</zarnik-color>."},
        {"ar_option",
         "Sets the horizontal aspect ratio. <zarnik-color primary>Original</zarnik-color> uses the game's original 4:3 "
         "aspect ratio. <zarnik-color primary>Expand</zarnik-color> will adjust to match the game window's aspect "
         "ratio."},
        {"wm_option",
         "Sets whether the game should display <zarnik-color primary>Windowed</zarnik-color> or <zarnik-color "
         "primary>Fullscreen</zarnik-color>. You can also use <zarnik-color primary>F11</zarnik-color> or "
         "<zarnik-color primary>Alt + Enter</zarnik-color> to toggle this option."},
        {"rr_option", framerate},
        {"rr_manual_value", framerate},
        {"msaa_option",
         "Sets the multisample anti-aliasing (MSAA) quality level. This reduces jagged edges in the final image at the "
         "expense of rendering performance.<br /><br /><zarnik-color primary>Note: This option won't be available if "
         "your GPU does not support programmable MSAA sample positions, as it is currently required to avoid "
         "rendering glitches.</zarnik-color>"},
        {"hr_option",
         "Adjusts the placement of HUD elements to fit the selected aspect ratio. <zarnik-color "
         "primary>Expand</zarnik-color> will use the aspect ratio of the game's output window."},
        {"api_option",
         "Selects the graphics API to use. <zarnik-color primary>Auto</zarnik-color> picks the best one for your "
         "system. Try <zarnik-color primary>Vulkan</zarnik-color> if the game crashes or freezes on your graphics "
         "card.<br /><br /><b>Takes effect after restarting the game.</b>"},
        {"hpfb_option", "Sets whether to use a high precision framebuffer."},
    };
    for (const auto& [id, text] : texts) {
        EXPECT_EQ(graphics.get_option_by_id(id).description, text) << id;
    }
    EXPECT_EQ(framerate,
              "Sets the game's output framerate. This option does not affect gameplay.<br /><br /><zarnik-color "
              "primary>Variable</zarnik-color> follows whatever framerate the display actually reaches, up to its "
              "refresh rate. Use it with an external frame limiter, a variable refresh rate display, or when the "
              "framerate can't hold the refresh rate.<br /><br />Note: If you have issues with <zarnik-color "
              "primary>Display</zarnik-color> mode while using an external frame limiter, use <zarnik-color "
              "primary>Variable</zarnik-color> mode, or <zarnik-color primary>Manual</zarnik-color> mode configured "
              "to that same frame limit.<br /><br /><zarnik-color primary>Detected display refresh rate: "
              "60hz</zarnik-color>");
    const auto& manual = std::get<zarnik::config::ConfigOptionNumber>(options[6].data);
    EXPECT_EQ((std::tuple{manual.min, manual.max, manual.step, manual.precision, manual.percent}),
              (std::tuple{20.0, 240.0, 1.0, 0, false}));
    EXPECT_TRUE(renderer_marked());  // nothing handed over before the load

    load_registered_configs();  // no file: the defaults are written and handed over
    auto record = ozarur::renderer::get_graphics_config();
    EXPECT_EQ((std::vector<int32_t>{record.developer_mode, record.res_option, record.wm_option, record.hr_option,
                                    record.api_option, record.ar_option, record.msaa_option, record.rr_option,
                                    record.hpfb_option, record.rr_manual_value, record.ds_option}),
              (std::vector<int32_t>{0, 2, 0, 1, 0, 1, 1, 3, 2, 60, 0}));
    EXPECT_TRUE(graphics.is_option_disabled(2));  // downsampling at "Auto"
    EXPECT_TRUE(graphics.is_option_hidden(6));    // the manual rate outside "Manual"
    EXPECT_EQ(nlohmann::json::parse(zarnik::config::read_text(folder / "graphics.json"))["ds_option"], 0);
}

TEST_F(SettingsTest, GraphicsFileValuesAndChangesReachTheRenderer) {
    zarnik::config::write_text(folder / "graphics.json",
                               R"({"res_option": "original2x", "ds_option": 4, "rr_option": "Manual",
                                   "rr_manual_value": 144.9, "msaa_option": "MSAA4X"})");
    Config& graphics = make_graphics();
    mark_renderer();
    load_registered_configs();
    auto record = ozarur::renderer::get_graphics_config();
    EXPECT_EQ((std::tuple{record.res_option, record.ds_option, record.rr_option, record.rr_manual_value,
                          record.msaa_option}),
              (std::tuple{1, 4, 2, 144, 2}));
    EXPECT_FALSE(graphics.is_option_hidden(6));
    EXPECT_EQ(graphics.get_option_description(2), "Rendered in 4K and scaled to 480p");

    // Every change is handed over at once; F11 twice comes back to windowed.
    for (uint32_t expected : {1u, 0u}) {
        mark_renderer();
        toggle_fullscreen();
        EXPECT_FALSE(renderer_marked());
        EXPECT_EQ(ozarur::renderer::get_graphics_config().wm_option, int32_t(expected));
    }
    mark_renderer();
    graphics.store_option_value("api_option", uint32_t(2));
    EXPECT_EQ(ozarur::renderer::get_graphics_config().api_option, 2);
}

TEST_F(SettingsTest, DownsamplingFollowsTheResolution) {
    Config& graphics = make_graphics();
    load_registered_configs();
    struct Case {
        uint32_t resolution, downsampling;
        const char* detail;
        bool hidden, disabled;
    } cases[] = {
        {0, 2, "Rendered in 480p and scaled to 240p", false, false},
        {0, 4, "Rendered in 960p and scaled to 240p", false, false},
        {0, 0, "", false, false},
        {1, 2, "Rendered in 960p and scaled to 480p", true, false},
        {1, 4, "Rendered in 4K and scaled to 480p", true, false},
        {2, 4, "Downsampling is not available at auto resolution", true, true},
    };
    for (const auto& c : cases) {
        graphics.store_option_value("ds_option", c.downsampling);
        graphics.store_option_value("res_option", c.resolution);
        EXPECT_EQ(graphics.get_option_description(2), c.detail) << c.resolution << " " << c.downsampling;
        EXPECT_EQ(graphics.is_option_hidden(2), c.hidden) << c.resolution;
        EXPECT_EQ(graphics.is_option_disabled(2), c.disabled) << c.resolution;
        EXPECT_EQ(ozarur::renderer::get_graphics_config().ds_option, int32_t(c.downsampling));
    }
}

TEST_F(SettingsTest, StoredDownsamplingKinds) {
    struct Case {
        const char* stored;
        uint32_t value;
    } cases[] = {{"2", 2}, {"4.9", 4}, {"true", 1}, {"3", 3}, {R"("2x")", 0}, {"[4]", 0}};
    for (const auto& c : cases) {
        reset_config_registry();
        zarnik::config::write_text(folder / "graphics.json", std::string(R"({"ds_option": )") + c.stored + "}");
        Config& graphics = make_graphics();
        load_registered_configs();
        EXPECT_EQ(graphics.get_option_value("ds_option"), ConfigValue(c.value)) << c.stored;
    }
}

TEST_F(SettingsTest, DeviceLimitsAndTheRefreshRate) {
    struct Case {
        bool supported;
        int32_t max;
        bool two_disabled, four_disabled, option_disabled;
    } cases[] = {
        {true, 0, true, true, false},
        {true, 1, false, true, false},
        {true, 3, false, false, false},
        {false, 3, false, false, true},
    };
    for (const auto& c : cases) {
        reset_config_registry();
        Config& fresh = make_graphics();
        update_msaa_option(c.supported, c.max);
        EXPECT_EQ(fresh.is_enum_value_disabled(7, 1), c.two_disabled) << c.max;
        EXPECT_EQ(fresh.is_enum_value_disabled(7, 2), c.four_disabled) << c.max;
        EXPECT_EQ(fresh.is_option_disabled(7), c.option_disabled);
        EXPECT_EQ(fresh.get_option_description(7),
                  c.supported ? "" : "Not available (missing sample positions support)");
        EXPECT_EQ(fresh.get_option_value("msaa_option"), ConfigValue(uint32_t(1)));
    }

    Config& rates = get_graphics_config();
    rates.clear_change_log();
    set_display_refresh_rate(0);
    EXPECT_TRUE(rates.change_log().empty());
    set_display_refresh_rate(144);
    const std::string text = make_framerate_description(144);
    const std::string tail = "<zarnik-color primary>Detected display refresh rate: 144hz</zarnik-color>";
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
    EXPECT_TRUE(text.starts_with("Sets the game's output framerate. This option does not affect gameplay.<br /><br />"));
    EXPECT_EQ(rates.get_option(5).description, text);
    EXPECT_EQ(rates.get_option(6).description, text);
    EXPECT_EQ(rates.change_log().size(), 2u);
    EXPECT_EQ(rates.change_log()[0].kinds, std::vector{OptionStateChangeKind::SchemaDescription});
}

} // namespace
} // namespace zarnikui::config
