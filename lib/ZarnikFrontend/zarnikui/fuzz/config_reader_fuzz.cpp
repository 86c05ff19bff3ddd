// The configuration files' reader on arbitrary bytes: the load never fails, every option ends
// with a value of its own kind, and what it writes back reads and writes again unchanged.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>

#include "zarnik/data_folder.hpp"
#include "zarnikui/config/config.hpp"

using namespace zarnik::config;
namespace fs = std::filesystem;

namespace {

fs::path g_folder;

Config make_config(bool mod) {
    Config config = mod ? Config() : Config("Fuzz", "fuzz", false);
    if (mod) config.set_id("fuzz");
    config.add_enum_option("mode", "", "", {{0, "Original", "Original"}, {7, "Wide", "Wide"}}, 7, false);
    config.add_number_option("count", "", "", 0, 5, 1, 0, false, 2, false);
    config.add_number_option("scale", "", "", 0, 4, 0.25, 2, false, 1.5, false);
    config.add_string_option("name", "", "", "plain", false);
    config.add_bool_option("on", "", "", true, false);
    config.add_option_disabled_dependency("name", "on", {false});
    return config;
}

std::string saved_text(Config& config) {
    if (!config.apply_pending()) std::abort();
    std::ifstream in(config.file_path(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (std::freopen("/dev/null", "w", stdout) == nullptr) std::abort();
    // Every save syncs its files: on a memory file system that costs nothing.
    fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    g_folder = base / ("fuzz_config_reader_" + std::to_string(::getpid()));
    fs::create_directories(g_folder / "mod_config");
    zarnik::set_data_folder(g_folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    for (bool mod : {false, true}) {
        fs::path folder = mod ? g_folder / "mod_config" : g_folder;
        for (const char* name : {"fuzz.json", "fuzz.json.bak", "fuzz.json.corrupt"}) fs::remove(folder / name);
        std::ofstream(folder / "fuzz.json", std::ios::binary).write(reinterpret_cast<const char*>(data), size);

        Config first = make_config(mod);
        if (!parse_config_storage(first, {})) std::abort();
        for (const auto& option : first.get_config_schema().options) {
            if (first.get_option_value(option.id).index() != std::size_t(option.type)) std::abort();
        }
        std::string once = saved_text(first);
        Config second = make_config(mod);
        if (!parse_config_storage(second, {})) std::abort();
        if (saved_text(second) != once) std::abort();
    }
    return 0;
}
