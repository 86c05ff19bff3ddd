#include "zarnikinput/profiles.hpp"

#include <stdexcept>
#include <mutex>
#include <unordered_map>

namespace zarnik::input {

namespace {

using zarnikinput::GameInput;
using zarnikinput::game_input_count;

struct PlayerProfiles {
    int32_t controller = 0;
    int32_t keyboard = 0;
};

struct ProfileStore {
    std::vector<InputProfile> profiles;
    std::unordered_map<std::string, int32_t> by_key;
    std::vector<int32_t> custom_controller;
    std::vector<int32_t> custom_keyboard;
    int32_t sp_controller = -1;
    int32_t sp_keyboard = -1;
    std::array<PlayerProfiles, player_profile_slots> players{};
};

struct ProfileRegistry {
    std::mutex mutex;
    ProfileStore store;
};

ProfileRegistry& registry() {
    static ProfileRegistry instance;
    return instance;
}

// Under the mutex.
InputProfile* find_profile(ProfileStore& store, int32_t profile) {
    if (profile < 0 || profile >= int32_t(store.profiles.size())) return nullptr;
    return &store.profiles[profile];
}

int32_t add_profile_locked(ProfileStore& store, const std::string& key, const std::string& name, InputDevice device,
                           bool custom) {
    if (auto found = store.by_key.find(key); found != store.by_key.end()) {
        return found->second;
    }
    int32_t index = int32_t(store.profiles.size());
    InputProfile& profile = store.profiles.emplace_back();
    profile.key = key;
    profile.name = name;
    profile.device = device;
    profile.custom = custom;
    store.by_key.emplace(key, index);
    if (custom && device == InputDevice::Controller) store.custom_controller.push_back(index);
    if (custom && device == InputDevice::Keyboard) store.custom_keyboard.push_back(index);
    return index;
}

std::string mp_keyboard_key(int32_t player_slot) { return "keyboard_mp_player_" + std::to_string(player_slot); }

bool valid_player_slot(int32_t player_slot) { return player_slot >= 0 && uint32_t(player_slot) < player_profile_slots; }

} // namespace

InputField get_input_binding(int32_t profile, GameInput input, uint64_t slot) {
    int32_t index = int32_t(input);
    if (index < 0 || index >= game_input_count) {
        throw std::out_of_range("game input " + std::to_string(index) + " is outside 0..23");
    }
    ProfileRegistry& r = registry();
    std::lock_guard lock(r.mutex);
    InputProfile* found = find_profile(r.store, profile);
    if (found == nullptr || slot >= 2) return {};
    return found->mappings[index][slot];
}

void set_input_binding(int32_t profile, GameInput input, uint64_t slot, InputField field) {
    int32_t index = int32_t(input);
    ProfileRegistry& r = registry();
    std::lock_guard lock(r.mutex);
    InputProfile* found = find_profile(r.store, profile);
    if (found == nullptr || index < 0 || index >= game_input_count || slot >= 2) return;
    found->mappings[index][slot] = field;
}

void reset_input_profile_to_defaults(int32_t profile, InputDevice device) {
    ProfileRegistry& r = registry();
    std::lock_guard lock(r.mutex);
    InputProfile* found = find_profile(r.store, profile);
    if (found == nullptr) return;
    for (int32_t input = 0; input < game_input_count; input++) {
        const std::vector<InputField>& defaults = get_default_mapping(device, GameInput(input));
        for (std::size_t slot = 0; slot < 2; slot++) {
            found->mappings[input][slot] = slot < defaults.size() ? defaults[slot] : InputField{};
        }
    }
}

int32_t add_input_profile(const std::string& key, const std::string& name, InputDevice device, bool custom) {
    ProfileRegistry& r = registry();
    std::lock_guard lock(r.mutex);
    return add_profile_locked(r.store, key, name, device, custom);
}

int32_t get_input_profile_index(const std::string& key) {
    ProfileRegistry& r = registry();
    std::lock_guard lock(r.mutex);
    auto found = r.store.by_key.find(key);
    return found != r.store.by_key.end() ? found->second : -1;
}

std::string get_input_profile_name(int32_t profile) {
    ProfileRegistry& r = registry();
    std::lock_guard lock(r.mutex);
    InputProfile* found = find_profile(r.store, profile);
    return found != nullptr ? found->name : std::string();
}

int32_t get_input_profile_count() {
    ProfileRegistry& r = registry();
    std::lock_guard lock(r.mutex);
    return int32_t(r.store.profiles.size());
}

std::vector<int32_t> get_custom_input_profiles(InputDevice device) {
    ProfileRegistry& r = registry();
    std::lock_guard lock(r.mutex);
    switch (device) {
    case InputDevice::Controller:
        return r.store.custom_controller;
    case InputDevice::Keyboard:
        return r.store.custom_keyboard;
    }
    return {};
}

int32_t get_mp_keyboard_profile_index(int32_t player_slot) { return get_input_profile_index(mp_keyboard_key(player_slot)); }

int32_t get_or_create_mp_keyboard_profile(int32_t player_slot) {
    ProfileRegistry& r = registry();
    std::lock_guard lock(r.mutex);
    return add_profile_locked(r.store, mp_keyboard_key(player_slot),
                              "Keyboard (Player " + std::to_string(int64_t(player_slot) + 1) + ")", InputDevice::Keyboard,
                              false);
}

int32_t get_player_profile_index(int32_t player_slot, InputDevice device) {
    if (!valid_player_slot(player_slot)) return -1;
    ProfileRegistry& r = registry();
    std::lock_guard lock(r.mutex);
    const PlayerProfiles& player = r.store.players[player_slot];
    switch (device) {
    case InputDevice::Controller:
        return player.controller;
    case InputDevice::Keyboard:
        return player.keyboard;
    }
    return -1;
}

void set_player_profile_index(int32_t player_slot, int32_t profile, InputDevice device) {
    if (!valid_player_slot(player_slot)) return;
    ProfileRegistry& r = registry();
    std::lock_guard lock(r.mutex);
    PlayerProfiles& player = r.store.players[player_slot];
    if (device == InputDevice::Controller) player.controller = profile;
    if (device == InputDevice::Keyboard) player.keyboard = profile;
}

int32_t get_sp_controller_profile_index() {
    ProfileRegistry& r = registry();
    std::lock_guard lock(r.mutex);
    return r.store.sp_controller;
}

int32_t get_sp_keyboard_profile_index() {
    ProfileRegistry& r = registry();
    std::lock_guard lock(r.mutex);
    return r.store.sp_keyboard;
}

void set_sp_profile_indices(int32_t keyboard_profile, int32_t controller_profile) {
    ProfileRegistry& r = registry();
    std::lock_guard lock(r.mutex);
    r.store.sp_keyboard = keyboard_profile;
    r.store.sp_controller = controller_profile;
}

void reset_input_profiles_for_tests() {
    ProfileRegistry& r = registry();
    std::lock_guard lock(r.mutex);
    r.store = {};
}

} // namespace zarnik::input
