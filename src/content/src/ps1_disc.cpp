#include "vessik/content/ps1_disc.hpp"

#include "disc_text.hpp"
#include "read_at.hpp"
#include "le_bytes.hpp"

#include <ozarur/platform/file_read.hpp>

#include <algorithm>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace vessik::corvane_ps1 {
namespace {

constexpr uint32_t user_bytes = 2048;
constexpr int max_depth = 8;
// Directory reads allowed for one mount: far more than any real disc has directories, few enough
// that records pointing back at read directories can't multiply the work.
constexpr uint32_t directory_read_budget = 4096;
constexpr std::size_t max_cue_bytes = 1 << 20;

struct Layout {
    uint32_t sector_size;
    uint32_t data_offset;
};
constexpr Layout layouts[] = {{2352, 24}, {2048, 0}, {2336, 8}, {2352, 16}};

using content::le32;

std::string upper(std::string s) { return content::upper_ascii(std::move(s)); }

bool is_volume_descriptor(const std::vector<uint8_t>& bytes) {
    return bytes.size() >= 6 && bytes[0] == 1 && std::memcmp(&bytes[1], "CD001", 5) == 0;
}

class Descriptor {
public:
    explicit Descriptor(const std::filesystem::path& path) {
        std::error_code error;
        fd = ozarur::platform::open_regular_file(path, error);
    }
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int fd = -1;
};

} // namespace

uint64_t Disc::sector_count() const {
    if (image) {
        for (const chd::Track& t : image->tracks)
            if (t.first_frame == first_frame && !t.audio) return t.frames;
        return 0;
    }
    return sector_size == 0 ? 0 : file_size_ / sector_size;
}

bool Disc::read_sectors(uint32_t lba, uint32_t bytes, std::vector<uint8_t>& out) const {
    // A length past the image's end is refused before anything is sized from it.
    const uint64_t sectors = (uint64_t(bytes) + user_bytes - 1) / user_bytes;
    if (uint64_t(lba) + sectors > sector_count()) return false;
    out.assign(bytes, 0);
    if (image) {
        uint8_t frame[chd::Image::frame_bytes];
        for (uint64_t done = 0, k = 0; done < bytes; ++k) {
            if (!image->read_frame(uint32_t(first_frame + lba + k), frame)) return false;
            const uint64_t n = std::min<uint64_t>(user_bytes, bytes - done);
            std::memcpy(&out[done], frame + data_offset, n);
            done += n;
        }
        return true;
    }
    Descriptor file(path);
    if (file.fd < 0) return false;
    for (uint64_t done = 0, k = 0; done < bytes; ++k) {
        const uint64_t n = std::min<uint64_t>(user_bytes, bytes - done);
        if (!content::read_at(file.fd, (lba + k) * sector_size + data_offset, &out[done], n)) return false;
        done += n;
    }
    return true;
}

bool Disc::read_directory(uint32_t extent, uint32_t length, const std::string& prefix, int depth) {
    if (depth > max_depth) return false;
    if (directory_reads_left_ == 0) return false;
    --directory_reads_left_;
    std::vector<uint8_t> data;
    if (!read_sectors(extent, length, data)) return false;
    std::size_t pos = 0;
    while (pos < data.size()) {
        const uint8_t record = data[pos];
        if (record == 0) {
            pos = (pos / user_bytes + 1) * user_bytes;
            continue;
        }
        if (pos + 33 > data.size() || pos + record > data.size()) break;
        const uint8_t* r = &data[pos];
        const uint8_t name_length = r[32];
        if (name_length + 33u > record) {
            pos += record;
            continue;
        }
        std::string name(reinterpret_cast<const char*>(r + 33), name_length);
        if (name_length == 1 && (name[0] == '\0' || name[0] == '\1')) {
            pos += record;
            continue;
        }
        name = name.substr(0, name.find(';'));
        const std::string full = upper(prefix.empty() ? name : prefix + "/" + name);
        if (r[25] & 2) {
            if (!read_directory(le32(r + 2), le32(r + 10), full, depth + 1)) return false;
        } else {
            entries[full] = Entry{le32(r + 2), le32(r + 10)};
        }
        pos += record;
    }
    return true;
}

bool Disc::mount() {
    std::vector<uint8_t> descriptor;
    if (!read_sectors(16, user_bytes, descriptor)) return false;
    directory_reads_left_ = directory_read_budget;
    return read_directory(le32(&descriptor[158]), le32(&descriptor[166]), "", 0) && !entries.empty();
}

bool Disc::open(const std::filesystem::path& picked, std::string& error) {
    entries.clear();
    image.reset();
    first_frame = 0;
    file_size_ = 0;
    const std::string extension = upper(picked.extension().string());
    std::vector<uint8_t> descriptor;

    if (extension == ".CHD") {
        auto chd = std::make_shared<chd::Image>();
        if (!chd->open(picked)) {
            error = "the .chd couldn't be read";
            return false;
        }
        auto data = std::find_if(chd->tracks.begin(), chd->tracks.end(), [](const chd::Track& t) { return !t.audio; });
        if (data == chd->tracks.end()) {
            error = "the .chd has no data track";
            return false;
        }
        path = picked;
        sector_size = chd::Image::frame_bytes;
        data_offset = data->data_offset;
        first_frame = data->first_frame;
        image = chd;
        if (!read_sectors(16, user_bytes, descriptor) || !is_volume_descriptor(descriptor)) {
            error = "the .chd's data track holds no CD file system";
            return false;
        }
    } else {
        std::filesystem::path data;
        if (extension == ".CUE") data = cue_data_file(picked);
        else if (extension == ".CCD") data = find_companion(picked, ".IMG");
        else data = picked;
        if (data.empty()) {
            error = extension == ".CCD" ? "no .img next to the .ccd" : "the .cue names no data track";
            return false;
        }
        path = data;
        std::uintmax_t size = 0;
        if (!ozarur::platform::regular_file_size(path, size)) file_size_ = size;
        bool found = false;
        for (const Layout& layout : layouts) {
            sector_size = layout.sector_size;
            data_offset = layout.data_offset;
            if (read_sectors(16, user_bytes, descriptor) && is_volume_descriptor(descriptor)) {
                found = true;
                break;
            }
        }
        if (!found) {
            error = "not a CD data track";
            return false;
        }
    }
    if (!mount()) {
        error = "the disc's file system couldn't be read";
        return false;
    }
    return true;
}

bool Disc::read(const std::string& name, std::vector<uint8_t>& out) const {
    auto it = entries.find(upper(name));
    if (it == entries.end()) return false;
    return read_sectors(it->second.lba, it->second.size, out);
}

bool read_chunked_file(const Disc& disc, const std::string& base, std::vector<std::vector<uint8_t>>& chunks) {
    std::vector<uint8_t> data, sizes;
    if (!disc.read(base + ".DAT", data) || !disc.read(base + ".SIZ", sizes)) return false;
    chunks.clear();
    uint64_t offset = 0;
    for (std::size_t i = 0; i + 4 <= sizes.size(); i += 4) {
        const int32_t n = int32_t(le32(&sizes[i]));
        if (n < 0 || offset + uint64_t(n) > data.size()) return false;
        chunks.emplace_back(data.begin() + std::ptrdiff_t(offset), data.begin() + std::ptrdiff_t(offset + uint64_t(n)));
        offset += uint64_t(n);
    }
    return true;
}

std::filesystem::path cue_data_file(const std::filesystem::path& cue) {
    auto text = ozarur::platform::read_regular_text(cue, max_cue_bytes);
    if (!text) return {};
    std::filesystem::path found;
    content::for_each_line(text.text, [&](std::string_view view) {
        const std::string line(view);
        const std::size_t first = line.find_first_not_of(" \t");
        if (!found.empty() || first == std::string::npos || upper(line.substr(first, 4)) != "FILE") return;
        const std::size_t open_quote = line.find('"');
        const std::size_t close_quote = line.rfind('"');
        if (open_quote == std::string::npos || close_quote == open_quote) return;
        const std::string name = line.substr(open_quote + 1, close_quote - open_quote - 1);
        found = cue.parent_path() / content::path_from_utf8(name);
    });
    return found;
}

std::filesystem::path find_companion(const std::filesystem::path& path, const std::string& extension) {
    std::error_code error;
    std::filesystem::path folder = path.parent_path();
    if (folder.empty()) folder = ".";
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::filesystem::path& candidate = it->path();
        if (candidate.stem() == path.stem() && upper(candidate.extension().string()) == extension) return candidate;
    }
    return {};
}

} // namespace vessik::corvane_ps1
