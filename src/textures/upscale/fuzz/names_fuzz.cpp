// The names.txt reader on arbitrary text: every entry it accepts stays inside its game folder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz_file.hpp"
#include "vessik/upscale/names.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vessik::upscale::fuzz_file("names.txt", data, size);
    for (const vessik::upscale::NameEntry& entry : vessik::upscale::read_names(vessik::upscale::fuzz_folder())) {
        const std::filesystem::path joined = (std::filesystem::path("/game") / entry.path).lexically_normal();
        if (entry.path.empty() || joined.native().rfind("/game/", 0) != 0) {
            std::abort();
        }
    }
    return 0;
}
