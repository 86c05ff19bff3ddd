// The mod system's readers of outside files on arbitrary bytes, the first byte choosing which:
//   0  "mod.json" with a configuration to fill,
//   1  a mod package, opened from a file as the scan opens it, then its files read,
//   2  the mod list "mods.json" (and, once the file is unreadable, its backup).
// None may crash; a package that opens must have a unique id, and a failed open must leave
// nothing registered.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <unordered_set>
#include <vector>

#include "testsupport/scratch_folder.hpp"
#include "zarnik/mods/mod_context.hpp"
#include "zarnik/mods/mod_list.hpp"
#include "zarnik/mods/mod_manifest.hpp"

namespace fs = std::filesystem;
using namespace zarnik::mods;

namespace {

const fs::path& scratch() {
    static const testsupport::ScratchFolder folder("vessik_mod_fuzz");
    return folder.path();
}

void write(const fs::path& path, std::span<const uint8_t> bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

void open_package(std::span<const uint8_t> bytes) {
    static ModContext context;
    static bool registered = [] {
        context.register_game("vessik");
        return true;
    }();
    (void)registered;
    fs::path package = scratch() / "fuzz.nzm";
    write(package, bytes);
    std::string error_param;
    ModOpenError error = context.open_mod_from_path(package, error_param, {}, true);
    if ((error == ModOpenError::good) != (context.mod_count() == 1)) {
        std::abort();
    }
    if (error == ModOpenError::good) {
        std::vector<uint8_t> thumbnail = context.get_mod_thumbnail(context.get_mod_id(0));
        (void)thumbnail;
    }
    context.close_mods();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    // Notes and opening lines are expected; keep the fuzzer's output readable.
    static std::FILE* null_sink = std::freopen("/dev/null", "w", stdout);
    (void)null_sink;
    std::span<const uint8_t> bytes(data + 1, size - 1);
    switch (data[0] % 3) {
    case 0: {
        ModManifest manifest;
        zarnik::config::Config config;
        std::string error_param;
        parse_manifest(manifest, bytes, error_param, &config);
        break;
    }
    case 1:
        open_package(bytes);
        break;
    case 2: {
        fs::path list = scratch() / "mods.json";
        write(list, bytes);
        std::string game_mode;
        std::unordered_set<std::string> enabled;
        std::vector<std::string> order;
        read_mod_list_config(list, game_mode, enabled, order);
        break;
    }
    }
    return 0;
}
