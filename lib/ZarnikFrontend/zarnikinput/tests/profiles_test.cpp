#include "zarnikinput/profiles.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

namespace zarnik::input {
namespace {

using zarnikinput::GameInput;

class ProfilesTest : public ::testing::Test {
protected:
    void SetUp() override { reset_input_profiles_for_tests(); }
    void TearDown() override { reset_input_profiles_for_tests(); }
};

constexpr InputField space{InputType::Keyboard, 44};

TEST_F(ProfilesTest, AnExistingKeyKeepsItsProfileAsItWas) {
    int32_t first = add_input_profile("pad", "Pad", InputDevice::Controller, true);
    set_input_binding(first, GameInput::A, 1, space);
    EXPECT_EQ(add_input_profile("pad", "Other", InputDevice::Keyboard, false), first);
    EXPECT_EQ(get_input_profile_name(first), "Pad");
    EXPECT_EQ(get_input_binding(first, GameInput::A, 1), space);
    EXPECT_EQ(get_custom_input_profiles(InputDevice::Controller), std::vector<int32_t>{first});
    EXPECT_TRUE(get_custom_input_profiles(InputDevice::Keyboard).empty());
    EXPECT_EQ(get_input_profile_count(), 1);

    int32_t second = add_input_profile("keys", "Keys", InputDevice::Keyboard, false);
    EXPECT_EQ(second, 1);
    for (int32_t input = 0; input < zarnikinput::game_input_count; input++) {
        for (uint64_t slot = 0; slot < 3; slot++) EXPECT_EQ(get_input_binding(second, GameInput(input), slot), InputField{});
    }
    EXPECT_EQ(get_input_profile_index("keys"), second);
    EXPECT_EQ(get_input_profile_index("nothing"), -1);
}

TEST_F(ProfilesTest, IndicesOutsideTheStoreReadAsNothing) {
    // Before the profiles file is loaded the single-player indices are -1; the UI may still
    // ask for their bindings.
    EXPECT_EQ(get_sp_controller_profile_index(), -1);
    EXPECT_EQ(get_sp_keyboard_profile_index(), -1);
    EXPECT_EQ(get_input_binding(get_sp_controller_profile_index(), GameInput::ACCEPT_MENU, 0), InputField{});
    int32_t profile = add_input_profile("pad", "Pad", InputDevice::Controller, false);
    set_input_binding(profile, GameInput::B, 0, space);
    for (int32_t outside : {-1, 1, 1000}) {
        EXPECT_EQ(get_input_binding(outside, GameInput::B, 0), InputField{}) << outside;
        EXPECT_EQ(get_input_profile_name(outside), "") << outside;
        set_input_binding(outside, GameInput::B, 0, space);  // changes nothing
    }
    EXPECT_EQ(get_input_binding(profile, GameInput::B, 2), InputField{});
    EXPECT_THROW(get_input_binding(profile, GameInput(24), 0), std::out_of_range);
    EXPECT_EQ(get_input_profile_count(), 1);
}

TEST_F(ProfilesTest, PlayerSlotsAndMultiPlayerKeyboardProfiles) {
    EXPECT_EQ(get_mp_keyboard_profile_index(0), -1);
    int32_t keyboard = get_or_create_mp_keyboard_profile(0);
    EXPECT_EQ(get_or_create_mp_keyboard_profile(0), keyboard);
    EXPECT_EQ(get_mp_keyboard_profile_index(0), keyboard);
    EXPECT_EQ(get_input_profile_index("keyboard_mp_player_0"), keyboard);
    EXPECT_EQ(get_input_profile_name(keyboard), "Keyboard (Player 1)");
    EXPECT_EQ(get_input_profile_name(get_or_create_mp_keyboard_profile(11)), "Keyboard (Player 12)");

    EXPECT_EQ(get_player_profile_index(3, InputDevice::Controller), 0);
    set_player_profile_index(3, keyboard, InputDevice::Keyboard);
    set_player_profile_index(3, 9, no_input_device);
    EXPECT_EQ(get_player_profile_index(3, InputDevice::Keyboard), keyboard);
    EXPECT_EQ(get_player_profile_index(3, InputDevice::Controller), 0);
    EXPECT_EQ(get_player_profile_index(3, no_input_device), -1);
    for (int32_t outside : {-1, 128, 5000}) {
        set_player_profile_index(outside, keyboard, InputDevice::Keyboard);
        EXPECT_EQ(get_player_profile_index(outside, InputDevice::Keyboard), -1) << outside;
    }
    add_input_profile("odd", "Odd", no_input_device, true);
    EXPECT_TRUE(get_custom_input_profiles(no_input_device).empty());
    EXPECT_TRUE(get_custom_input_profiles(InputDevice::Keyboard).empty());
}

} // namespace
} // namespace zarnik::input
