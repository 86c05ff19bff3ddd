#include "zarnikinput/profiles_file.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <set>

#include "input_fixture.hpp"

namespace zarnik::input::testing {
namespace {

namespace fs = std::filesystem;
using zarnikinput::GameInput;

constexpr InputField unbound{};
constexpr InputField pad_a{InputType::ControllerDigital, 0};
constexpr InputField stick_up{InputType::ControllerAnalog, -2};
constexpr InputField space{InputType::Keyboard, 44};
constexpr InputField key_w{InputType::Keyboard, 26};

constexpr int32_t keyboard_sp = 0;
constexpr int32_t controller_sp = 1;

bool has_defaults(int32_t profile, InputDevice device) {
    for (int32_t input = 0; input < zarnikinput::game_input_count; input++) {
        const std::vector<InputField>& defaults = get_default_mapping(device, GameInput(input));
        for (std::size_t slot = 0; slot < 2; slot++) {
            InputField expected = slot < defaults.size() ? defaults[slot] : InputField{};
            if (get_input_binding(profile, GameInput(input), slot) != expected) return false;
        }
    }
    return true;
}

bool is_unbound(int32_t profile) {
    for (int32_t input = 0; input < zarnikinput::game_input_count; input++) {
        for (std::size_t slot = 0; slot < 2; slot++) {
            if (get_input_binding(profile, GameInput(input), slot) != unbound) return false;
        }
    }
    return true;
}

// Loads a document given as JSON text and returns what was printed.
std::string load(const std::string& text, bool* result = nullptr) {
    ::testing::internal::CaptureStdout();
    bool loaded = load_input_profiles_text(text, "controls.json");
    if (result != nullptr) *result = loaded;
    return ::testing::internal::GetCapturedStdout();
}

using ProfilesFileTest = InputTest;

TEST_F(ProfilesFileTest, LayoutsAndTheirDefaults) {
    bool result = false;
    EXPECT_EQ(load(R"({"keyboard": {}, "controller": {}})", &result), "");
    EXPECT_TRUE(result);
    EXPECT_TRUE(has_defaults(keyboard_sp, InputDevice::Keyboard));
    EXPECT_TRUE(has_defaults(controller_sp, InputDevice::Controller));
    EXPECT_EQ(get_player_profile_index(0, InputDevice::Keyboard), keyboard_sp);
    EXPECT_EQ(get_player_profile_index(0, InputDevice::Controller), controller_sp);

    reset_input_state();
    load(R"({"version": 1})", &result);
    EXPECT_FALSE(result);
    EXPECT_TRUE(is_unbound(keyboard_sp) && is_unbound(controller_sp));

    reset_input_state();
    load(R"({"version": 1, "profiles": [], "controllers": []})", &result);
    EXPECT_TRUE(result);
    EXPECT_EQ(get_input_profile_count(), 2);
    EXPECT_EQ(get_input_profile_name(keyboard_sp), "Keyboard (SP)");
    EXPECT_EQ(get_input_profile_name(controller_sp), "Controller (SP)");
    EXPECT_TRUE(is_unbound(keyboard_sp) && is_unbound(controller_sp));

    // Any value that is not an object with "version" reads as the older layout.
    reset_input_state();
    load(R"([1, 2, 3])", &result);
    EXPECT_TRUE(result);
    EXPECT_TRUE(has_defaults(keyboard_sp, InputDevice::Keyboard));
    EXPECT_TRUE(has_defaults(controller_sp, InputDevice::Controller));
}

TEST_F(ProfilesFileTest, ProfilesAndTheirMappings) {
    bool result = false;
    EXPECT_EQ(load(R"({"version": 1, "controllers": [], "profiles": [
        {"key": "keyboard_sp", "name": "Renamed", "device": "Keyboard"},
        {"key": "pad", "name": "Pad", "device": "Gamepad", "custom": true, "mappings": {
            "A": [],
            "B": [{"input_type": 1, "input_id": 44}, {"input_type": 1, "input_id": 26}, {"input_type": 1, "input_id": 4}],
            "Z": {"input_type": 1, "input_id": 44},
            "L": 7,
            "ACCEPT_MENU": [{"input_type": 3, "input_id": 0}],
            "Y_AXIS_POS": [{"input_type": 4.9, "input_id": -2.7}],
            "START": [{"input_type": 3, "input_id": true}]}},
        {"key": "", "name": "No key", "device": "Keyboard"},
        {"key": "nameless", "device": "Keyboard"},
        {"key": "no_device", "name": "No device"}]})",
                   &result),
              "");
    EXPECT_TRUE(result);
    EXPECT_EQ(get_input_profile_count(), 3);
    EXPECT_EQ(get_input_profile_name(keyboard_sp), "Keyboard (SP)");
    EXPECT_TRUE(has_defaults(keyboard_sp, InputDevice::Keyboard));

    int32_t pad = get_input_profile_index("pad");
    ASSERT_EQ(pad, 2);
    EXPECT_EQ(get_custom_input_profiles(InputDevice::Controller), std::vector<int32_t>{pad});
    EXPECT_EQ(get_input_binding(pad, GameInput::A, 0), unbound);  // an empty list keeps both slots
    EXPECT_EQ(get_input_binding(pad, GameInput::B, 0), space);
    EXPECT_EQ(get_input_binding(pad, GameInput::B, 1), key_w);
    // Members that are no list, and inputs missing, take the controller defaults.
    EXPECT_EQ(get_input_binding(pad, GameInput::Z, 0), (InputField{InputType::ControllerAnalog, 5}));
    EXPECT_EQ(get_input_binding(pad, GameInput::L, 0), (InputField{InputType::ControllerDigital, 9}));
    EXPECT_EQ(get_input_binding(pad, GameInput::C_UP, 1), (InputField{InputType::ControllerDigital, 8}));
    EXPECT_EQ(get_input_binding(pad, GameInput::ACCEPT_MENU, 0), pad_a);
    EXPECT_EQ(get_input_binding(pad, GameInput::Y_AXIS_POS, 0), stick_up);
    EXPECT_EQ(get_input_binding(pad, GameInput::START, 0), (InputField{InputType::ControllerDigital, 1}));
}

TEST_F(ProfilesFileTest, AControllerEntryAssignsItsModelWhateverTheSerial) {
    VirtualPad pad = attach_pad("Assigned Pad", 0x054C, 0x0CE6);
    poll_sdl_events();
    ControllerGuid guid = get_controller_guid(get_controller_by_instance_id(pad.instance_id));
    nlohmann::json document = {
        {"version", 1},
        {"profiles", {{{"key", "pad"}, {"name", "Pad"}, {"device", "Controller"}}}},
        {"controllers",
         {{{"guid", {{"serial", "not this pad's"}, {"vendor", guid.vendor}, {"product", guid.product},
                     {"version", guid.version}, {"crc16", guid.crc16}}},
           {"profile", "pad"}},
          {{"guid", {{"serial", ""}, {"vendor", 1}, {"product", 2}, {"version", 3}, {"crc16", 4}}},
           {"profile", "no such profile"}},
          {{"guid", "not an object"}, {"profile", "pad"}},
          {{"guid", {{"serial", ""}}}, {"profile", 5}}}}};
    bool result = false;
    EXPECT_EQ(load(document.dump(), &result), "");
    EXPECT_TRUE(result);
    EXPECT_EQ(get_controller_profile_index(get_controller_by_instance_id(pad.instance_id)), 2);
    EXPECT_EQ(get_controller_assignment_count(), 1);
}

TEST_F(ProfilesFileTest, EntriesOfTheWrongKindAreSkippedWithALineAndTheRestLoads) {
    struct Case {
        const char* name;
        std::string document;
        std::string printed;
    };
    const std::string good_profile = R"({"key": "good", "name": "Good", "device": "Keyboard", "mappings": {"A": [{"input_type": 1, "input_id": 44}]}})";
    const std::string good_controller =
        R"({"guid": {"serial": "", "vendor": 1, "product": 2, "version": 3, "crc16": 4}, "profile": "good"})";
    const Case cases[] = {
        {"a profile that is not an object", "[42, " + good_profile + "]",
         "[Input] controls.json: skipped profile 0 (not an object)\n"},
        {"a key that is not a string", R"([{"key": 5, "name": "n", "device": "Keyboard"}, )" + good_profile + "]",
         "[Input] controls.json: skipped profile 0 (\"key\" is not a string)\n"},
        {"a name that is not a string", R"([{"key": "k", "name": [], "device": "Keyboard"}, )" + good_profile + "]",
         "[Input] controls.json: skipped profile 0 (\"name\" is not a string)\n"},
        {"a custom flag that is not a boolean",
         R"([{"key": "k", "name": "n", "device": "Keyboard", "custom": 1}, )" + good_profile + "]",
         "[Input] controls.json: skipped profile 0 (\"custom\" is not a boolean)\n"},
        {"bindings of the wrong kind",
         R"([{"key": "good", "name": "Good", "device": "Keyboard", "mappings": {"A": [{"input_type": 1, "input_id": 44}],
            "B": ["x", {"input_type": 1}], "Z": [{"input_id": 3}, {"input_type": "1", "input_id": 3}],
            "L": [{"input_type": 1, "input_id": 1e300}, {"input_type": -1, "input_id": 0}]}}])",
         "[Input] controls.json: skipped binding 0 of B in profile \"Good\" (not an object)\n"
         "[Input] controls.json: skipped binding 1 of B in profile \"Good\" (no \"input_id\")\n"
         "[Input] controls.json: skipped binding 0 of Z in profile \"Good\" (no \"input_type\")\n"
         "[Input] controls.json: skipped binding 1 of Z in profile \"Good\" (\"input_type\" is not a number in range)\n"
         "[Input] controls.json: skipped binding 0 of L in profile \"Good\" (\"input_id\" is not a number in range)\n"
         "[Input] controls.json: skipped binding 1 of L in profile \"Good\" (\"input_type\" is not a number in range)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset_input_state();
        bool result = false;
        EXPECT_EQ(load(R"({"version": 1, "controllers": [], "profiles": )" + c.document + "}", &result), c.printed);
        EXPECT_TRUE(result);
        int32_t good = get_input_profile_index("good");
        ASSERT_EQ(good, 2);
        EXPECT_EQ(get_input_profile_count(), 3);
        EXPECT_EQ(get_input_binding(good, GameInput::A, 0), space);
    }

    const Case controller_cases[] = {
        {"a missing member", R"({"guid": {"serial": "", "vendor": 1, "product": 2, "version": 3}, "profile": "good"})",
         "[Input] controls.json: skipped controller 0 (no \"crc16\")\n"},
        {"a serial that is not a string",
         R"({"guid": {"serial": 7, "vendor": 1, "product": 2, "version": 3, "crc16": 4}, "profile": "good"})",
         "[Input] controls.json: skipped controller 0 (\"serial\" is not a string)\n"},
        {"a number that is not one",
         R"({"guid": {"serial": "", "vendor": "1", "product": 2, "version": 3, "crc16": 4}, "profile": "good"})",
         "[Input] controls.json: skipped controller 0 (\"vendor\" is not a number in range)\n"},
        {"a number out of range",
         R"({"guid": {"serial": "", "vendor": 1, "product": -2, "version": 3, "crc16": 4}, "profile": "good"})",
         "[Input] controls.json: skipped controller 0 (\"product\" is not a number in range)\n"},
    };
    for (const Case& c : controller_cases) {
        SCOPED_TRACE(c.name);
        reset_input_state();
        bool result = false;
        std::string other = R"({"guid": {"serial": "", "vendor": 9, "product": 9, "version": 9, "crc16": 9}, "profile": "good"})";
        EXPECT_EQ(load(R"({"version": 1, "profiles": [)" + good_profile + R"(], "controllers": [)" + c.document + ", " +
                           other + "]}",
                       &result),
                  c.printed);
        EXPECT_TRUE(result);
        EXPECT_EQ(get_controller_assignment_count(), 1);
        EXPECT_EQ(get_controller_assignment(0).guid.vendor, 9u);
    }
}

void write(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

class ProfilesFileOnDiskTest : public InputTest {
protected:
    void SetUp() override {
        InputTest::SetUp();
        folder_ = fs::temp_directory_path() / ("zarnikinput_controls_" + std::to_string(::getpid()));
        fs::remove_all(folder_);
    }
    void TearDown() override {
        fs::remove_all(folder_);
        InputTest::TearDown();
    }
    std::set<fs::path> listing() const {
        std::set<fs::path> names;
        for (const auto& entry : fs::directory_iterator(folder_)) names.insert(entry.path().filename());
        return names;
    }

    fs::path folder_;
};

TEST_F(ProfilesFileOnDiskTest, TheFileOrItsBackupOrTheDefaults) {
    const std::string good = R"({"version": 1, "controllers": [], "profiles": [
        {"key": "keyboard_sp", "name": "SP", "device": "Keyboard", "mappings": {"A": [{"input_type": 1, "input_id": 26}]}}]})";
    struct Case {
        const char* name;
        std::function<void(const fs::path& file, const fs::path& backup)> prepare;
        bool result;
        bool from_document;  // A is W as the document says, else the keyboard default Space
        bool printed;
    };
    const Case cases[] = {
        {"missing", [](auto&, auto&) {}, false, false, true},
        {"good", [&](auto& file, auto&) { write(file, good); }, true, true, false},
        {"text after the value is not examined", [&](auto& file, auto&) { write(file, good + " trailing {"); }, true,
         true, false},
        {"corrupt with a good backup",
         [&](auto& file, auto& backup) {
             write(file, good.substr(0, 40));
             write(backup, good);
         },
         true, true, true},
        {"a comment with a good backup",
         [&](auto& file, auto& backup) {
             write(file, "// mine\n" + good);
             write(backup, good);
         },
         true, true, true},
        {"corrupt with a corrupt backup",
         [&](auto& file, auto& backup) {
             write(file, "{");
             write(backup, "}");
         },
         false, false, true},
        {"a folder in its place", [](auto& file, auto&) { fs::create_directory(file); }, false, false, true},
        {"a FIFO in its place with a good backup",
         [&](auto& file, auto& backup) {
             ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
             write(backup, good);
         },
         true, true, true},
    };
    const fs::path controls = folder_ / "controls.json";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset_input_state();
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        c.prepare(controls, folder_ / "controls.json.bak");
        std::set<fs::path> before = listing();

        ::testing::internal::CaptureStdout();
        bool result = load_input_profiles(controls);
        std::string printed = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(result, c.result);
        if (c.printed) {
            EXPECT_EQ(printed.rfind("[Input] Couldn't read " + controls.string() + " (", 0), 0u) << printed;
            EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << printed;
        } else {
            EXPECT_EQ(printed, "");
        }
        EXPECT_EQ(get_input_binding(keyboard_sp, GameInput::A, 0), c.from_document ? key_w : space);
        EXPECT_EQ(get_input_binding(controller_sp, GameInput::A, 0), c.from_document ? unbound : pad_a);
        EXPECT_EQ(listing(), before);  // nothing written
    }
}

} // namespace
} // namespace zarnik::input::testing
