// The installer's start on an arbitrary dropped file, named by the first byte as a plain zip, a
// packed mod or a texture pack. It must not crash, must write nothing outside the mods folder,
// and after cancel the mods folder must be as empty as before.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "zarnik/mods/mod_installer.hpp"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    static const fs::path root = [] {
        fs::path path = fs::temp_directory_path() / ("vessik_install_fuzz_" + std::to_string(::getpid()));
        fs::create_directories(path / "mods");
        return path;
    }();
    static const char* const names[] = {"drop.zip", "drop.nzm", "drop.prz"};
    fs::path dropped = root / names[data[0] % 3];
    std::ofstream(dropped, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data + 1), std::streamsize(size - 1));
    zarnikui::ModInstallResult result;
    zarnikui::start_mod_install({dropped}, root / "mods", result);
    std::vector<std::string> messages;
    zarnikui::cancel_mod_install(result, messages);
    fs::remove(dropped);
    if (!fs::is_empty(root / "mods") || std::distance(fs::directory_iterator(root), fs::directory_iterator()) != 1) {
        std::abort();
    }
    return 0;
}
