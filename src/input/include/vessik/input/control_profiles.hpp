#pragma once
// Control profiles: steering and rumble settings per game save profile, a defaults record for
// names without an entry, the profile name in use on each port and the profile the Controls tab
// last showed; stored under "control_profiles" of the players document and written through at
// every change. `profiles_mutex` is taken before the settings store's lock; the port refresh and
// the name list ask other modules before they take it.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace vessik::input {

enum class SteeringResponse : int32_t { original = 0, balanced = 1, linear = 2 };
enum class ReverseControl : int32_t { gear = 0, hold = 1 };
enum class RumbleMode : int32_t { automatic = 0, original = 1, directional = 2 };

struct ProfileSettings {
    int32_t steering = 0;
    int32_t reverse = 0;
    float deadzone = 5;
    float rumble_strength = 100;
    int32_t rumble_mode = 0;
    float crash_strength = 100;
    float screech_strength = 70;
    float grind_strength = 85;
    float far_side_cut = 100;
    float screech_chatter = 12;
    float grind_roughness = 70;
    float thump_hz = 55;
    float buzz_hz = 170;
    float grind_hz = 95;

    float steering_exponent() const;
    friend bool operator==(const ProfileSettings&, const ProfileSettings&) = default;
};
static_assert(sizeof(ProfileSettings) == 14 * 4);

// Names are the game's bytes (at most 13); the empty name is the players without a profile.
void load_profiles_file();
ProfileSettings get_profile_settings(const std::string& name);
void set_profile_settings(const std::string& name, const ProfileSettings& settings);
bool get_edited_profile(std::string& name);
void set_edited_profile(const std::string& name);
int32_t get_default_steering();
void set_default_steering(int32_t steering);
void refresh_port_profiles(uint8_t* rdram);
ProfileSettings get_port_settings(uint32_t port);
std::string get_port_profile_name(uint32_t port);
std::vector<std::string> list_profile_names();

// ---- The stored form ----
void read_steering_response(const nlohmann::json& object, const char* key, int32_t& field);
void read_reverse_control(const nlohmann::json& object, const char* key, int32_t& field);
void read_rumble_mode(const nlohmann::json& object, int32_t& field);
ProfileSettings read_profile_settings(const nlohmann::json& value, const ProfileSettings& base);
nlohmann::json write_profile_settings(const ProfileSettings& settings);
std::string encode_profile_key(const std::string& name);
// False for text with a character that is not a hexadecimal digit (the element is dropped).
bool decode_profile_key(const std::string& hex, std::string& name);

// Back to the state before loading (tests only).
void reset_profiles_for_tests();

} // namespace vessik::input
