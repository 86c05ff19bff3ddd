// libFuzzer target for the Dreamcast import's readers of outside files: the fuzzer's bytes as a
// plain image (the descriptor scan and the directory walk), as a .gdi or .cue sheet, and as a
// pack read through `read_lzs`. The first byte picks the reader.
#include "vessik/content/dc_pack.hpp"

#include "dc/sector_map.hpp"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

std::filesystem::path scratch(const char* extension) {
    return std::filesystem::temp_directory_path() / ("vessik_fuzz_dc_" + std::to_string(::getpid()) + extension);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace vessik::rompellix::dc;
    if (size == 0) return 0;
    const int mode = data[0] % 4;
    static const char* extensions[] = {".iso", ".gdi", ".cue", ".pak"};
    const std::filesystem::path path = scratch(extensions[mode]);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data + 1), std::streamsize(size - 1));
    SectorMap map;
    FileMap files;
    try {
        if (mode == 0) find_iso_in_image(path, map, files);
        else if (mode == 1) find_gdi_layout(path, map, files);
        else if (mode == 2) find_cue_layout(path, map, files);
    } catch (const SheetError&) {
    }
    if (mode == 3) {
        if (auto pack = load_pack(path)) {
            std::vector<uint8_t> out;
            for (const auto& [name, entry] : pack->entries) (void)pack->read_lzs(name, out);
        }
    }
    std::error_code error;
    std::filesystem::remove(path, error);
    return 0;
}
