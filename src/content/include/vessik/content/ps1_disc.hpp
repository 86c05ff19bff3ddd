#pragma once
// A CD image the user picked (a .chd, a .cue with its data file, a .ccd with its .img, or a plain
// image) with the ISO 9660 file system of its data track mounted, so files are read by path.
//
// Contract: `open` (again on the same Disc forgets the earlier image), then `read` from any number
// of threads: each file read opens its own descriptor, CHD frames take the image's lock. The image
// is outside input: lengths are checked against the image before a buffer is sized, the
// directory walk has a depth and a read budget, and a folder, FIFO or device in place of a file is
// refused, never waited on.
#include "vessik/content/chd_image.hpp"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vessik::corvane_ps1 {

class Disc {
public:
    struct Entry {
        uint32_t lba = 0;
        uint32_t size = 0;
    };

    // On failure `error` receives the reason.
    bool open(const std::filesystem::path& picked, std::string& error);
    // The whole file; the name in upper case with "/" between components ("EXE/DRAVEX.EXE"),
    // compared without regard to case.
    bool read(const std::string& name, std::vector<uint8_t>& out) const;
    // `bytes` of consecutive sectors' user data from disc address `lba` on.
    bool read_sectors(uint32_t lba, uint32_t bytes, std::vector<uint8_t>& out) const;
    // One directory and its subdirectories into `entries`.
    bool read_directory(uint32_t extent, uint32_t length, const std::string& prefix, int depth);

    std::filesystem::path path;
    uint32_t sector_size = 2352;
    uint32_t data_offset = 24;
    std::shared_ptr<chd::Image> image;
    uint32_t first_frame = 0;
    std::map<std::string, Entry> entries;

private:
    bool mount();
    uint64_t sector_count() const; // stored sectors of the data track, the bound of every read

    uint64_t file_size_ = 0;
    uint32_t directory_reads_left_ = 0;
};

// A file base + ".DAT" split into chunks by the little-endian sizes in base + ".SIZ".
bool read_chunked_file(const Disc& disc, const std::string& base, std::vector<std::vector<uint8_t>>& chunks);

// The data file that a cue sheet's first FILE line names; empty when none.
std::filesystem::path cue_data_file(const std::filesystem::path& cue);
// The file in `path`'s folder with its stem and the upper-case `extension` (".IMG"); empty when none.
std::filesystem::path find_companion(const std::filesystem::path& path, const std::string& extension);

} // namespace vessik::corvane_ps1
