// The installer's start on an arbitrary drop, then cancel. The first byte picks what is dropped:
// the rest of the input as it stands, named as a plain zip, a packed mod or a texture pack; or a
// plain zip built from it, entries given as name, NUL, contents, NUL (names such as "../x.nzm",
// "sub/lib.so" or "/abs.nzm" and contents that may or may not be packages). It must not crash,
// must write nothing outside the mods folder, and after cancel the mods folder must be empty.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "testsupport/scratch_folder.hpp"
#include "zip_writer.hpp"
#include "zarnik/mods/mod_installer.hpp"

namespace fs = std::filesystem;

namespace {

// The entries of a plain zip from the input: name, NUL, contents, NUL, and so on.
zarnik::mods::test::Files entries(std::string_view input) {
    zarnik::mods::test::Files files;
    while (!input.empty()) {
        std::size_t name_end = input.find('\0');
        std::string name(input.substr(0, name_end));
        input = name_end == std::string_view::npos ? std::string_view() : input.substr(name_end + 1);
        std::size_t contents_end = input.find('\0');
        files.emplace_back(std::move(name), std::string(input.substr(0, contents_end)));
        input = contents_end == std::string_view::npos ? std::string_view() : input.substr(contents_end + 1);
    }
    return files;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    static const testsupport::ScratchFolder scratch("vessik_install_fuzz");
    static const bool made = fs::create_directories(scratch / "mods");
    (void)made;
    const fs::path& root = scratch.path();
    static const char* const names[] = {"drop.zip", "drop.nzm", "drop.prz", "drop.zip"};
    fs::path dropped = root / names[data[0] % 4];
    std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    if (data[0] % 4 == 3) {
        // libzip refuses some entries (an empty or repeated name): nothing to install then.
        if (!zarnik::mods::test::write_zip(dropped, entries(rest))) {
            fs::remove(dropped);
            return 0;
        }
    } else {
        std::ofstream(dropped, std::ios::binary | std::ios::trunc).write(rest.data(), std::streamsize(rest.size()));
    }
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
