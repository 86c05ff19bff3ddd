#pragma once
// The Dreamcast import's view of a disc image: a sector map serving any disc address as 2048
// bytes of user data from the image or track file (or CHD frame) that holds it, and the file map
// of the disc's ISO 9660 file system. Every layout finder builds these and accepts a layout only
// when the file system walks whole and the sequel's identifying files are present and readable.
//
// Everything here runs on the import's thread; files and CHD images stay open while a region of
// a live map refers to them.
#include "vessik/content/chd_image.hpp"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vessik::rompellix::dc {

// A regular file kept open for positional reads, shared by the regions that read it.
class ImageFile {
public:
    // Null when the path is not a regular file that opens.
    static std::shared_ptr<ImageFile> open(const std::filesystem::path& path);
    ~ImageFile();
    ImageFile(const ImageFile&) = delete;
    ImageFile& operator=(const ImageFile&) = delete;

    bool read(uint64_t offset, uint8_t* out, std::size_t size) const;
    uint64_t size() const { return size_; }

private:
    ImageFile(int fd, uint64_t size) : fd_(fd), size_(size) {}
    int fd_;
    uint64_t size_;
};

// One run of consecutive sectors stored in one place.
struct DiscRegion {
    std::shared_ptr<ImageFile> stream; // null for a CHD region
    uint32_t start = 0;                // disc address of the first sector
    uint64_t file_offset = 0;          // file offset of the first stored sector
    uint32_t sector_size = 2048;       // 2048, 2336 or 2352
    uint32_t data_offset = 0;          // 0, 8, 16 or 24
    uint64_t count = 0;
    std::shared_ptr<chd::Image> image; // null for a file region
    uint32_t first_frame = 0;          // CHD frame of the first sector
};

// Regions may overlap; the last one added that covers an address serves it.
using SectorMap = std::vector<DiscRegion>;

struct DiscExtent {
    uint32_t lba = 0;
    uint32_t size = 0;
};
// Upper-case paths with "/" between components and no version suffix ("1ST_READ.BIN").
using FileMap = std::map<std::string, DiscExtent>;

// The GD-ROM's high-density area starts at this address; its volume descriptor 16 sectors later.
constexpr uint32_t gd_high_density_start = 45000;
constexpr uint32_t gd_descriptor = gd_high_density_start + 16;

// Appends n x 2048 bytes of user data; false when a sector is missing or unreadable.
bool read_disc_sectors(const SectorMap& map, uint32_t lba, uint32_t n, std::vector<uint8_t>& out);
// The sector at `lba` starts with the "." record of a directory whose extent is `root`.
bool is_root_directory_at(const SectorMap& map, uint32_t lba, uint32_t root);
bool walk_iso9660(const SectorMap& map, uint32_t descriptor, FileMap& files);
bool has_required_files(const SectorMap& map, const FileMap& files);
// Both together: the test every layout finder applies.
bool accept_layout(const SectorMap& map, uint32_t descriptor, FileMap& files);
// An image whose file system starts at the region's own sector 16 (the region starts at 0); the
// outputs are replaced only on success.
bool mount_region(const DiscRegion& region, SectorMap& map, FileMap& files);
// Any single file that holds the data track (.iso, .cdi, .bin ...), found by its volume descriptor.
bool find_iso_in_image(const std::filesystem::path& path, SectorMap& map, FileMap& files);

// The multi-track layouts: a .gdi track sheet, a .cue sheet with its track files, a .chd image.
// A malformed number in a sheet throws `SheetError`.
struct SheetError {};
std::vector<std::string> split_sheet_line(const std::string& line);
bool find_gdi_layout(const std::filesystem::path& sheet, SectorMap& map, FileMap& files);
bool find_cue_layout(const std::filesystem::path& sheet, SectorMap& map, FileMap& files);
bool find_chd_layout(const std::filesystem::path& path, SectorMap& map, FileMap& files);

} // namespace vessik::rompellix::dc
