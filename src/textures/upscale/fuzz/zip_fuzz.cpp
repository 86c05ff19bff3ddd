// The zip reader on arbitrary archives: listing and reading every entry, with no read outside
// the file and no allocation beyond what the archive's data can back.
#include <cstddef>
#include <cstdint>

#include "fuzz_file.hpp"
#include "vessik/upscale/pack_files.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto reader = vessik::upscale::ZipReader::open(vessik::upscale::fuzz_file("in.zip", data, size));
    std::vector<uint8_t> bytes;
    for (const std::string& name : reader->list()) {
        reader->read(name, bytes);
    }
    return 0;
}
