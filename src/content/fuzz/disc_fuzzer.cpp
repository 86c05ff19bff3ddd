// Disc::open over arbitrary bytes: the input is sector 16 onward of a 2048-byte image whose volume
// descriptor signature is forced, so runs reach the directory walk; the same bytes as a cue sheet
// go through the sheet parser. Either must end without faults.
#include "vessik/content/ps1_disc.hpp"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::filesystem::path dir = [] {
        auto d = std::filesystem::temp_directory_path() / ("vessik_disc_fuzz_" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(std::filesystem::temp_directory_path() /
                                            ("vessik_disc_fuzz_" + std::to_string(::getpid())), ignored);
        });
        return d;
    }();
    std::vector<uint8_t> image(16 * 2048, 0);
    image.insert(image.end(), data, data + size);
    image.resize(std::max<std::size_t>(image.size(), 17 * 2048), 0);
    std::memcpy(&image[16 * 2048], "\x01" "CD001", 6);
    std::ofstream(dir / "disc.iso", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
    std::ofstream(dir / "disc.cue", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), std::streamsize(size));

    vessik::corvane_ps1::Disc disc;
    std::string error;
    if (disc.open(dir / "disc.iso", error)) {
        std::vector<uint8_t> out;
        for (const auto& [name, entry] : disc.entries) disc.read(name, out);
    }
    vessik::corvane_ps1::cue_data_file(dir / "disc.cue");
    return 0;
}
