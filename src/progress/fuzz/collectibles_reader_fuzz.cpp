// What a "collectibles" member from anywhere can make the progress store's reader do.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "vessik/progress/collectibles.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vessik::collectibles::ProgressState state;
    vessik::collectibles::read_stored_text(std::string(reinterpret_cast<const char*>(data), size), state);
    for (const auto& [key, masks] : state.profile_slots) {
        if (key.empty()) std::abort();  // the empty key is the guest's, never read from the file
    }
    return 0;
}
