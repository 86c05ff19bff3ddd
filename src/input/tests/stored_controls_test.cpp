// Bindings, players' controllers and control profiles in "players.json": loading stored values
// over the defaults, their errors, and saving them back.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "input_fixture.hpp"
#include "temp_data_folder.hpp"
#include "vessik/data_store.hpp"
#include "vessik/input/control_profiles.hpp"
#include "vessik/input/player_controllers.hpp"
#include "zarnikinput/events.hpp"

namespace vessik::input::testing {
namespace {

using nlohmann::json;
using testing_support::read_text;
using testing_support::ScopedDataFolder;
using testing_support::write_text;

class StoredControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset_bindings_for_tests();
        reset_captures_for_tests();
        reset_player_controllers_for_tests();
        reset_profiles_for_tests();
        reset_ports_for_tests();
    }
    void TearDown() override {
        vessik::data_store_flush();
        SetUp();
    }
    // players.json holding one value, read by a fresh store.
    void store(const char* key, const json& value) {
        data_store_reset_for_tests();  // what is still queued is written first
        write_text(folder.data() / "players.json", json{{key, value}, {"version", 1}}.dump());
        data_store_reset_for_tests();
    }
    std::string stored(const char* key) { return data_store_get(data_store_players, key); }

    ScopedDataFolder folder;
};

Binding key(SDL_Scancode s) { return {BindingKind::key, uint32_t(s)}; }
Binding button(SDL_GameControllerButton b) { return {BindingKind::button, uint32_t(b)}; }
constexpr Binding none{};

TEST_F(StoredControlsTest, BindingsWithoutAStoredValueAreTheDefaults) {
    EXPECT_EQ(printed_by(load_bindings), "");
    for (uint32_t port = 0; port < 4; port++) {
        EXPECT_EQ(get_binding(port, device_keyboard, 2, 0), key(SDL_SCANCODE_LEFT));
        EXPECT_EQ(get_binding(port, device_keyboard, 2, 1), key(SDL_SCANCODE_RIGHT));
        EXPECT_EQ(get_binding(port, device_controller, 0, 0), (Binding{BindingKind::axis_positive, 5}));
        EXPECT_EQ(get_binding(port, device_controller, 12, 0), button(SDL_CONTROLLER_BUTTON_DPAD_LEFT));
        EXPECT_EQ(get_binding(port, device_keyboard, 10, 0), key(SDL_SCANCODE_LCTRL));
    }
    EXPECT_EQ(get_binding(4, 0, 0, 0), none);
    EXPECT_EQ(get_binding(0, 0, 0, 2), none);
}

TEST_F(StoredControlsTest, StoredBindingsOverTheDefaults) {
    struct Case {
        const char* what;
        json device;  // port 0's set of that device
        uint8_t device_index;
        Action action;
        Binding slot0;
        Binding slot1;
    } cases[] = {
        {"steering keys", {{"steering", {{{"key", "A"}}, {{"key", "D"}}}}}, device_keyboard, Action::steering,
         key(SDL_SCANCODE_A), key(SDL_SCANCODE_D)},
        {"one steering key", {{"steering", {{"key", "A"}}}}, device_keyboard, Action::steering, key(SDL_SCANCODE_A), none},
        {"empty array", {{"horn", json::array()}}, device_keyboard, Action::horn, none, none},
        {"null", {{"horn", nullptr}}, device_keyboard, Action::horn, none, none},
        {"no known member", {{"horn", {{"pedal", "x"}}}}, device_controller, Action::horn, none, none},
        {"unknown button keeps the defaults", {{"horn", {{"button", "nope"}}}, {"view", {{"button", "a"}}}},
         device_controller, Action::horn, button(SDL_CONTROLLER_BUTTON_LEFTSTICK), none},
        {"...and the rest goes on", {{"horn", {{"button", "nope"}}}, {"view", {{"button", "a"}}}}, device_controller,
         Action::view, button(SDL_CONTROLLER_BUTTON_A), none},
        {"axis", {{"gas", {{"axis", "-lefty"}}}}, device_controller, Action::gas, {BindingKind::axis_negative, 1}, none},
        {"short axis text keeps defaults", {{"gas", {{"axis", "+"}}}}, device_controller, Action::gas,
         {BindingKind::axis_positive, 5}, none},
        {"slot 0 empty, slot 1 set", {{"fire", {nullptr, {{"key", "X"}}}}}, device_keyboard, Action::fire, none,
         key(SDL_SCANCODE_X)},
        {"a taken default key is dropped", {{"view", {{"key", "B"}}}}, device_keyboard, Action::look_back, none, none},
        {"a free default key stays", {{"view", {{"key", "V"}}}}, device_keyboard, Action::look_back, key(SDL_SCANCODE_B),
         none},
        {"a d-pad stick takes the d-pad buttons", {{"steering", {{"stick", "dpad"}}}}, device_controller,
         Action::drop_weapon, none, none},
        {"...of every action", {{"steering", {{"stick", "dpad"}}}}, device_controller, Action::look_back, none, none},
        {"the right stick covers right x", {{"steering", {{"stick", "right"}}}, {"view", {{"axis", "+rightx"}}}},
         device_controller, Action::view, {BindingKind::axis_positive, 2}, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        json player = {{c.device_index == device_keyboard ? "keyboard" : "controller", c.device}};
        store("bindings", {{"players", {player, json::object()}}});
        EXPECT_EQ(printed_by(load_bindings), "");
        EXPECT_EQ(get_binding(0, c.device_index, uint8_t(c.action), 0), c.slot0);
        EXPECT_EQ(get_binding(0, c.device_index, uint8_t(c.action), 1), c.slot1);
        EXPECT_EQ(copy_port_bindings(2), (PortBindings{default_bindings(0), default_bindings(1)}));
    }
}

TEST_F(StoredControlsTest, SavedBindingsLoadBackTheSame) {
    load_bindings();
    store_captured_binding(1, uint8_t(Action::fire), 1, key(SDL_SCANCODE_KP_0));
    clear_binding_slot(1, device_keyboard, uint8_t(Action::fire), 0);
    store_captured_binding(2, uint8_t(Action::steering), 0, {BindingKind::stick, 2});
    store_captured_binding(3, uint8_t(Action::gas), 0, {BindingKind::axis_negative, 3});
    BindingTable saved;
    for (uint32_t p = 0; p < 4; p++) saved[p] = copy_port_bindings(p);
    save_bindings();
    json value = json::parse(stored("bindings"));
    EXPECT_EQ(value["players"][1]["keyboard"]["fire"], json::parse(R"([null, {"key": "Keypad 0"}])"));
    reset_bindings_for_tests();
    load_bindings();
    for (uint32_t p = 0; p < 4; p++) EXPECT_EQ(copy_port_bindings(p), saved[p]) << p;
}

TEST_F(StoredControlsTest, UnreadableBindingsKeepWhatWasReadAndTouchNothing) {
    struct Case {
        json value;
        const char* message;
    } cases[] = {
        {"text", "type_error"},
        {{{"player", json::array()}}, "key 'players' not found"},
        {{{"players", {{"a", 1}}}}, "cannot use at() with object"},
        {{{"players", {{{"controller", {{"horn", {{"button", "a"}}}}}}, {{"controller", {{"gas", {{"button", 5}}}}}}}}},
         "type_error.303"},
    };
    for (const Case& c : cases) {
        store("bindings", c.value);
        std::string before = read_text(folder.data() / "players.json");
        std::string printed = printed_by(load_bindings);
        EXPECT_EQ(printed.rfind("[Controls] Couldn't read the bindings: ", 0), 0u) << printed;
        EXPECT_NE(printed.find(c.message), std::string::npos) << printed;
        EXPECT_EQ(get_binding(2, device_controller, 0, 0), (Binding{BindingKind::axis_positive, 5}));
        data_store_flush();
        EXPECT_EQ(read_text(folder.data() / "players.json"), before);
    }
    // Port 0's horn was read before port 1's bad binding ended the load.
    EXPECT_EQ(get_binding(0, device_controller, uint8_t(Action::horn), 0), button(SDL_CONTROLLER_BUTTON_A));
}

TEST_F(StoredControlsTest, CapturesOnlyOnRealPorts) {
    start_bind_capture(4, 0);
    EXPECT_FALSE(is_bind_capture_active(4));
    cancel_bind_capture(1);
    EXPECT_FALSE(port_pending_flag(1));
    start_bind_capture(1, 3);
    EXPECT_TRUE(is_bind_capture_active(1));
    EXPECT_TRUE(zarnik::input::is_input_capture_active()) << "the UI hears nothing meanwhile";
    cancel_bind_capture(1);
    EXPECT_FALSE(is_bind_capture_active(1));
    EXPECT_FALSE(zarnik::input::is_input_capture_active());
    EXPECT_TRUE(port_pending_flag(1));
}

TEST_F(StoredControlsTest, PlayersControllers) {
    load_player_controllers();
    EXPECT_TRUE(is_keyboard_enabled());
    EXPECT_TRUE(get_disabled_controllers().empty());

    store("controllers", {{"players", json::array()}, {"keyboard", 0}});
    load_player_controllers();
    EXPECT_FALSE(is_keyboard_enabled());
    EXPECT_EQ(stored("controllers"), R"({"disabled":[],"keyboard":{"enabled":false}})");

    reset_player_controllers_for_tests();
    store("controllers", {{"disabled", {{{"key", "k1"}, {"name", "Pad"}}, {{"name", "no key"}}}}, {"keyboard", json::object()}});
    load_player_controllers();
    ASSERT_EQ(get_disabled_controllers().size(), 2u);
    EXPECT_EQ(get_disabled_controllers()[1].key, "");
    EXPECT_TRUE(is_keyboard_enabled());

    reset_player_controllers_for_tests();
    store("controllers", json::array({1}));
    EXPECT_EQ(printed_by(load_player_controllers).rfind("[Input] Couldn't read the players' controllers: ", 0), 0u);
    EXPECT_TRUE(get_disabled_controllers().empty());
    EXPECT_TRUE(is_keyboard_enabled());
}

// ---- Control profiles ----

TEST_F(StoredControlsTest, FirstStartTakesTheDefaultsFromTheGeneralSettings) {
    load_profiles_file();
    EXPECT_EQ(get_profile_settings("anyone"), ProfileSettings{});
    json entry = json::parse(stored("control_profiles"));
    EXPECT_EQ(entry["version"], 1);
    EXPECT_EQ(entry["profiles"], json::array());
    EXPECT_FALSE(entry.contains("edited"));
    EXPECT_EQ(entry["defaults"]["steering"], "Original");
    EXPECT_EQ(entry["defaults"]["grind_hz"], 95.0);

    reset_profiles_for_tests();
    store("control_profiles", "not an object");
    write_text(folder.data() / "general.json",
               R"({"steering_response": "Linear", "joystick_deadzone": 150, "rumble_mode": "Directional",
                   "reverse_control": "Hold", "rumble_strength": 40})");
    load_profiles_file();
    ProfileSettings d = get_profile_settings("");
    EXPECT_EQ(d.steering, 2);
    EXPECT_EQ(d.deadzone, 100.0f);
    EXPECT_EQ(d.rumble_mode, 0);
    EXPECT_EQ(d.reverse, 1);
    EXPECT_EQ(d.rumble_strength, 40.0f);
    EXPECT_EQ(d.steering_exponent(), 1.0f / 3.0f);
}

TEST_F(StoredControlsTest, StoredProfilesAndTheirKeys) {
    json defaults = {{"deadzone", 20}, {"thump_hz", 10}, {"screech_chatter", 50}, {"crash_strength", -5},
                     {"steering", "linear"}, {"reverse", "Hold"}, {"rumble_mode", "Directional"}};
    store("control_profiles",
          {{"defaults", defaults},
           {"profiles",
            {{{"key", "414243"}, {"settings", {{"deadzone", 7}}}},
             {{"key", "414"}, {"settings", {{"steering", "Balanced"}}}},
             {{"key", "41zz"}, {"settings", json::object()}},  // not hexadecimal: dropped
             {{"name", "no key"}, {"settings", json::object()}},
             {{"key", "44"}, {"settings", 5}}}},
           {"edited", "4142"}});
    load_profiles_file();
    ProfileSettings base = get_profile_settings("nobody");
    EXPECT_EQ(base.deadzone, 20.0f);
    EXPECT_EQ(base.thump_hz, 30.0f);
    EXPECT_EQ(base.screech_chatter, 30.0f);
    EXPECT_EQ(base.crash_strength, 0.0f);
    EXPECT_EQ(base.steering, 0);
    EXPECT_EQ(base.reverse, 1);
    EXPECT_EQ(base.rumble_mode, 0);
    ProfileSettings abc = get_profile_settings("ABC");
    EXPECT_EQ(abc.deadzone, 7.0f);
    EXPECT_EQ(abc.reverse, 1);  // the rest from the stored defaults
    EXPECT_EQ(get_profile_settings("A").steering, 1);
    EXPECT_EQ(get_profile_settings("D"), base);
    EXPECT_EQ(list_profile_names(), (std::vector<std::string>{"A", "ABC", "D", ""}));
    std::string edited;
    EXPECT_TRUE(get_edited_profile(edited));
    EXPECT_EQ(edited, "AB");
    EXPECT_EQ(get_port_settings(7), base);
    ProfileSettings guest;
    guest.deadzone = 55;
    set_profile_settings("", guest);
    EXPECT_EQ(get_port_settings(7), guest);
    EXPECT_EQ(get_port_profile_name(7), "");
}

TEST_F(StoredControlsTest, ChangesAreWrittenThroughOnlyWhenTheyChange) {
    load_profiles_file();
    auto marked = [&] { data_store_set(data_store_players, "control_profiles", "{}"); };
    set_edited_profile("P");
    marked();
    set_edited_profile("P");
    EXPECT_EQ(stored("control_profiles"), "{}");
    set_default_steering(get_default_steering());
    EXPECT_EQ(stored("control_profiles"), "{}");
    set_default_steering(1);
    EXPECT_NE(stored("control_profiles"), "{}");
    marked();
    set_profile_settings("P", get_profile_settings("P"));
    EXPECT_NE(stored("control_profiles"), "{}");
}

TEST_F(StoredControlsTest, ANameThatIsNotUtf8IsWrittenAndKeptExactly) {
    load_profiles_file();
    const std::string name = "\xC9QUIPE\xFF";
    ProfileSettings settings;
    settings.deadzone = 33;
    EXPECT_NO_THROW(set_profile_settings(name, settings));
    set_edited_profile(name);
    json entry = json::parse(stored("control_profiles"));
    EXPECT_EQ(entry["profiles"][0]["key"], "c95155495045ff");
    EXPECT_EQ(entry["profiles"][0]["name"], "\xEF\xBF\xBDQUIPE\xEF\xBF\xBD");
    reset_profiles_for_tests();
    load_profiles_file();
    EXPECT_EQ(get_profile_settings(name).deadzone, 33.0f);
    std::string edited;
    EXPECT_TRUE(get_edited_profile(edited));
    EXPECT_EQ(edited, name);
}

} // namespace
} // namespace vessik::input::testing
