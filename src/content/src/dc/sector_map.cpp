#include "sector_map.hpp"

#include "../read_at.hpp"
#include "../disc_text.hpp"
#include "../le_bytes.hpp"

#include <ozarur/platform/file_read.hpp>

#include <algorithm>
#include <cstring>
#include <set>
#include <tuple>
#include <unistd.h>

namespace vessik::rompellix::dc {
namespace {

constexpr uint32_t user_bytes = 2048;
constexpr uint32_t max_directory_bytes = 1 << 20;
constexpr std::size_t scan_window = 8u << 20;

using content::le32;

bool is_volume_descriptor(const uint8_t* sector) { return sector[0] == 1 && std::memcmp(sector + 1, "CD001", 5) == 0; }

const DiscRegion* region_at(const SectorMap& map, uint32_t lba) {
    for (auto it = map.rbegin(); it != map.rend(); ++it)
        if (lba >= it->start && lba - it->start < it->count) return &*it;
    return nullptr;
}

// Sectors from `lba` on that `region` (the last one covering `lba`) serves in a row: up to its
// end, or to the start of a region added after it, which serves its own addresses.
uint64_t run_in(const SectorMap& map, const DiscRegion* region, uint32_t lba, uint64_t wanted) {
    uint64_t run = std::min<uint64_t>(wanted, uint64_t(region->start) + region->count - lba);
    for (const DiscRegion* later = region + 1; later != map.data() + map.size(); ++later)
        if (later->start > lba && later->count != 0) run = std::min<uint64_t>(run, later->start - lba);
    return run;
}


// Every address of the run lies in some region: checked before a buffer is sized from a length
// the disc states.
bool covered(const SectorMap& map, uint64_t lba, uint64_t n) {
    for (uint64_t a = lba, end = lba + n; a < end;) {
        if (a > UINT32_MAX) return false;
        const DiscRegion* region = region_at(map, uint32_t(a));
        if (region == nullptr) return false;
        a = uint64_t(region->start) + region->count;
    }
    return true;
}

} // namespace

std::shared_ptr<ImageFile> ImageFile::open(const std::filesystem::path& path) {
    std::error_code error;
    const int fd = ozarur::platform::open_regular_file(path, error);
    if (fd < 0) return nullptr;
    const off_t end = ::lseek(fd, 0, SEEK_END);
    if (end < 0) {
        ::close(fd);
        return nullptr;
    }
    return std::shared_ptr<ImageFile>(new ImageFile(fd, uint64_t(end)));
}

ImageFile::~ImageFile() { ::close(fd_); }

bool ImageFile::read(uint64_t offset, uint8_t* out, std::size_t size) const { return content::read_at(fd_, offset, out, size); }

bool read_disc_sectors(const SectorMap& map, uint32_t lba, uint32_t n, std::vector<uint8_t>& out) {
    if (!covered(map, lba, n)) return false;
    const std::size_t base = out.size();
    out.resize(base + std::size_t(n) * user_bytes, 0);
    for (uint32_t k = 0; k < n;) {
        const uint64_t address = uint64_t(lba) + k;
        if (address > UINT32_MAX) return false;
        const DiscRegion* region = region_at(map, uint32_t(address));
        if (region == nullptr) return false;
        uint8_t* dest = &out[base + std::size_t(k) * user_bytes];
        const uint64_t index = address - region->start;
        if (region->image) {
            uint8_t frame[chd::Image::frame_bytes];
            if (index + region->first_frame > UINT32_MAX || !region->image->read_frame(uint32_t(index + region->first_frame), frame))
                return false;
            std::memcpy(dest, frame + region->data_offset, user_bytes);
            ++k;
        } else if (region->sector_size == user_bytes) {
            // A run of plain sectors is one read.
            const uint32_t run = uint32_t(run_in(map, region, uint32_t(address), n - k));
            if (!region->stream->read(region->file_offset + index * user_bytes, dest, std::size_t(run) * user_bytes)) return false;
            k += run;
        } else {
            if (!region->stream->read(region->file_offset + region->data_offset + region->sector_size * index, dest, user_bytes))
                return false;
            ++k;
        }
    }
    return true;
}

bool is_root_directory_at(const SectorMap& map, uint32_t lba, uint32_t root) {
    std::vector<uint8_t> sector;
    if (!read_disc_sectors(map, lba, 1, sector)) return false;
    return sector[0] > 33 && (sector[25] & 2) != 0 && sector[32] == 1 && sector[33] == 0 && le32(&sector[2]) == root;
}

bool walk_iso9660(const SectorMap& map, uint32_t descriptor, FileMap& files) {
    std::vector<uint8_t> sector;
    if (!read_disc_sectors(map, descriptor, 1, sector) || !is_volume_descriptor(sector.data())) return false;
    std::vector<std::tuple<std::string, uint32_t, uint32_t>> stack = {{"", le32(&sector[158]), le32(&sector[166])}};
    std::set<uint32_t> walked;
    std::vector<uint8_t> data;
    while (!stack.empty()) {
        const auto [path, extent, length] = stack.back();
        stack.pop_back();
        // Each directory is read once, however many records point at it.
        if (!walked.insert(extent).second || length > max_directory_bytes) continue;
        data.clear();
        if (!read_disc_sectors(map, extent, (length + user_bytes - 1) / user_bytes, data)) return false;
        std::size_t pos = 0;
        while (pos < data.size()) {
            const uint8_t record = data[pos];
            if (record == 0) {
                pos = (pos / user_bytes + 1) * user_bytes;
                continue;
            }
            if (record < 34 || pos + record > data.size()) break;
            const uint8_t* r = &data[pos];
            std::string name(reinterpret_cast<const char*>(r + 33), std::min<std::size_t>(r[32], record - 33u));
            pos += record;
            if (name.size() == 1 && (name[0] == '\0' || name[0] == '\1')) continue;
            name = content::upper_ascii(name.substr(0, name.find(';')));
            std::string full = path.empty() ? name : path + "/" + name;
            if (r[25] & 2) stack.emplace_back(std::move(full), le32(r + 2), le32(r + 10));
            else files[full] = DiscExtent{le32(r + 2), le32(r + 10)};
        }
    }
    return true;
}

bool has_required_files(const SectorMap& map, const FileMap& files) {
    // These three files in the root identify the sequel's disc.
    for (const char* name : {"1ST_READ.BIN", "TRACK1.LZS", "SELTRK.LZS"}) {
        auto it = files.find(name);
        if (it == files.end()) return false;
        const uint64_t last = uint64_t(it->second.lba) + (it->second.size == 0 ? 0 : (it->second.size - 1) / user_bytes);
        std::vector<uint8_t> sector;
        if (last > UINT32_MAX || !read_disc_sectors(map, uint32_t(last), 1, sector)) return false;
    }
    return true;
}

bool accept_layout(const SectorMap& map, uint32_t descriptor, FileMap& files) {
    files.clear();
    return walk_iso9660(map, descriptor, files) && has_required_files(map, files);
}

bool mount_region(const DiscRegion& region, SectorMap& map, FileMap& files) {
    SectorMap trial = {region};
    std::vector<uint8_t> sector;
    if (!read_disc_sectors(trial, 16, 1, sector) || !is_volume_descriptor(sector.data())) return false;
    const uint32_t root = le32(&sector[158]);
    if (!is_root_directory_at(trial, root, root)) {
        // The file system's addresses are offset from the image's sectors: a data track recorded
        // after an audio part, its root found by its "." record.
        const uint64_t limit = std::min<uint64_t>({region.count, uint64_t(root) + 1, 4096});
        for (uint32_t i = 17; i < limit; ++i) {
            if (is_root_directory_at(trial, i, root)) {
                trial[0].start = root - i;
                break;
            }
        }
    }
    FileMap found;
    if (!accept_layout(trial, trial[0].start + 16, found)) return false;
    map = std::move(trial);
    files = std::move(found);
    return true;
}

bool find_iso_in_image(const std::filesystem::path& path, SectorMap& map, FileMap& files) {
    const std::shared_ptr<ImageFile> file = ImageFile::open(path);
    if (!file) return false;
    const uint64_t size = file->size();
    struct Layout {
        uint64_t lead;       // bytes from the track's start to the descriptor's user data
        uint32_t sector_size;
        uint32_t data_offset;
    };
    static constexpr Layout layouts[] = {{32768, 2048, 0}, {37376 + 8, 2336, 8}, {37632 + 16, 2352, 16}, {37632 + 24, 2352, 24}};
    auto try_hit = [&](uint64_t h) {
        for (const Layout& l : layouts) {
            if (h < l.lead || (h - l.data_offset) % l.sector_size != 0) continue;
            DiscRegion region;
            region.stream = file;
            region.file_offset = h - l.lead;
            region.sector_size = l.sector_size;
            region.data_offset = l.data_offset;
            region.count = (size - region.file_offset) / l.sector_size;
            if (mount_region(region, map, files)) return true;
        }
        return false;
    };
    std::vector<uint8_t> window(std::size_t(std::min<uint64_t>(scan_window + 7, size)));
    for (uint64_t offset = 0; offset < size; offset += scan_window) {
        const std::size_t got = std::size_t(std::min<uint64_t>(window.size(), size - offset));
        if (got < 7 || !file->read(offset, window.data(), got)) continue;
        static constexpr uint8_t magic[7] = {1, 'C', 'D', '0', '0', '1', 1};
        const std::size_t limit = std::min<std::size_t>(got >= 8 ? got - 7 : 0, scan_window);
        for (std::size_t i = 0; i < limit;) {
            const void* one = std::memchr(&window[i], 1, limit - i);
            if (one == nullptr) break;
            i = std::size_t(static_cast<const uint8_t*>(one) - window.data());
            if (std::memcmp(&window[i], magic, sizeof magic) == 0 && try_hit(offset + i)) return true;
            ++i;
        }
    }
    return false;
}

} // namespace vessik::rompellix::dc
