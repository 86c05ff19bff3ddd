// The "controls.json" reader on arbitrary bytes: whatever the document holds, the load must not
// crash and must leave the single-player profiles in place, with every profile named and every
// binding readable.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "zarnikinput/controller_identity.hpp"
#include "zarnikinput/profiles.hpp"
#include "zarnikinput/profiles_file.hpp"

using namespace zarnik::input;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The reader names every skipped entry; keep the fuzzer's own output readable.
    if (std::freopen("/dev/null", "w", stdout) == nullptr) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    reset_input_profiles_for_tests();
    reset_controller_assignments_for_tests();
    load_input_profiles_text(std::string_view(reinterpret_cast<const char*>(data), size), "controls.json");

    if (get_sp_keyboard_profile_index() != 0 || get_sp_controller_profile_index() != 1 ||
        get_player_profile_index(0, InputDevice::Keyboard) != 0 ||
        get_player_profile_index(0, InputDevice::Controller) != 1) {
        std::abort();
    }
    for (int32_t profile = 0; profile < get_input_profile_count(); profile++) {
        if (get_input_profile_name(profile).empty()) std::abort();
        for (int32_t input = 0; input < zarnikinput::game_input_count; input++) {
            (void)get_input_binding(profile, zarnikinput::GameInput(input), 0).to_string();
            (void)get_input_binding(profile, zarnikinput::GameInput(input), 1).to_string();
        }
    }
    return 0;
}
