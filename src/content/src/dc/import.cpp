#include "vessik/content/dc_import.hpp"

#include "vessik/content/dc_pack.hpp"

#include "../disc_text.hpp"
#include "sector_map.hpp"
#include "../le_bytes.hpp"

#include <ozarur/platform/file_read.hpp>
#include <zarnik/safe_file.hpp>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vessik::rompellix::dc {
namespace {

constexpr uint32_t load_address = 0x8C010000;
constexpr std::size_t stream_header = 2048;
constexpr std::size_t stream_block = 32768;
constexpr uint64_t copy_run_bytes = 1 << 20;

using content::le32;

void put(std::vector<uint8_t>& out, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

bool ends_with(const std::string& s, const char* tail, std::size_t min_length) {
    const std::size_t n = std::strlen(tail);
    return s.size() >= min_length && s.compare(s.size() - n, n, tail) == 0;
}

bool stored_by_name(const std::string& key) {
    if (key.find('/') != std::string::npos) return false; // below the root
    if (ends_with(key, ".SFD", 5) || ends_with(key, ".DRV", 5) || ends_with(key, ".PVR", 5) || ends_with(key, ".DA", 4)) return false;
    return key != "IP.BIN" && key != "2_DP.BIN" && key != "MAIGO.BIN" && key != "SG_DPLDR.BIN";
}

// A music stream in the layout the converter assumes: 16384-byte channel halves, two channels.
bool is_convertible_stream(const std::string& name, const std::vector<uint8_t>& bytes) {
    return ends_with(name, ".STR", 5) && bytes.size() >= 2080 && le32(&bytes[12]) == 16384 && le32(&bytes[24]) == 2;
}

std::vector<uint8_t> convert_stream(const std::vector<uint8_t>& bytes) {
    const std::size_t blocks = (bytes.size() - stream_header) / stream_block;
    std::vector<uint8_t> out(bytes.begin(), bytes.begin() + stream_header);
    out.reserve(stream_header + blocks * 2 * adpcm_block_bytes);
    int16_t samples[adpcm_samples];
    for (std::size_t b = 0; b < blocks; ++b) {
        for (std::size_t channel = 0; channel < 2; ++channel) {
            const uint8_t* p = &bytes[stream_header + b * stream_block + channel * adpcm_samples * 2];
            for (std::size_t i = 0; i < adpcm_samples; ++i) samples[i] = int16_t(uint16_t(p[2 * i] | p[2 * i + 1] << 8));
            const auto block = encode_adpcm_block(samples);
            out.insert(out.end(), block.begin(), block.end());
        }
    }
    return out;
}

// The picked path as the pack's text: the reader takes at most 4096 bytes, so a longer path is
// cut at a character boundary rather than make a pack that can't be opened.
std::string pack_text(const std::filesystem::path& image) {
    const std::u8string u8 = image.u8string();
    std::string text(u8.begin(), u8.end());
    if (text.size() > max_pack_text) {
        std::size_t cut = max_pack_text;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
        text.resize(cut);
    }
    return text;
}

bool read_file(const SectorMap& map, const DiscExtent& extent, std::vector<uint8_t>& out) {
    out.clear();
    if (!read_disc_sectors(map, extent.lba, uint32_t((uint64_t(extent.size) + 2047) / 2048), out)) return false;
    out.resize(extent.size);
    return true;
}

// The temporary pack: written whole, flushed, then moved over the pack, or removed.
class TemporaryPack {
public:
    explicit TemporaryPack(std::filesystem::path path) : path_(std::move(path)) {
        // Not blocking: a FIFO left in its place fails to open rather than wait for a reader.
        fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK, 0644);
        struct stat st {};
        if (fd_ >= 0 && (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode))) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~TemporaryPack() { discard(); }
    TemporaryPack(const TemporaryPack&) = delete;
    TemporaryPack& operator=(const TemporaryPack&) = delete;

    bool is_open() const { return fd_ >= 0; }
    uint64_t position() const { return position_; }
    bool write(const uint8_t* p, std::size_t n, uint64_t at) {
        while (n > 0) {
            const ssize_t done = ::pwrite(fd_, p, n, off_t(at));
            if (done < 0 && errno == EINTR) continue;
            if (done <= 0) return false;
            p += done;
            n -= std::size_t(done);
            at += uint64_t(done);
        }
        return true;
    }
    bool append(const std::vector<uint8_t>& bytes) {
        if (!write(bytes.data(), bytes.size(), position_)) return false;
        position_ += bytes.size();
        return true;
    }
    bool finish(const std::filesystem::path& target) {
        const bool written = ::fsync(fd_) == 0;
        const bool closed = ::close(std::exchange(fd_, -1)) == 0;
        if (!written || !closed) return false;
        // The temporary is "<target>.tmp"; the shared move also syncs the folder.
        if (zarnik::move_synced_twin_into_place(target, ".tmp")) return false;
        moved_ = true;
        return true;
    }
    void discard() {
        if (fd_ >= 0) ::close(std::exchange(fd_, -1));
        if (!moved_) {
            std::error_code error;
            std::filesystem::remove(path_, error);
            moved_ = true;
        }
    }

private:
    std::filesystem::path path_;
    int fd_ = -1;
    uint64_t position_ = 0;
    bool moved_ = false;
};

uint32_t write_pack(const std::filesystem::path& image, const std::filesystem::path& pack, const SectorMap& map,
                    const FileMap& files, const std::vector<uint8_t>& descrambled, const ImportControl& control) {
    std::filesystem::path temporary = pack;
    temporary += ".tmp";
    std::error_code ignored;
    if (pack.has_parent_path()) std::filesystem::create_directories(pack.parent_path(), ignored);
    TemporaryPack out(temporary);
    if (!out.is_open()) return import_write_failed;

    std::vector<std::pair<std::string, DiscExtent>> names;
    uint64_t total = 0;
    for (const auto& [key, extent] : files) {
        if (!stored_by_name(key)) continue;
        names.emplace_back(key, extent);
        total += extent.size;
    }
    const std::string text = pack_text(image);
    std::vector<uint8_t> head = {'Q', 'X', '9', 'D', 'C', 'P', 'A', 'K'};
    put(head, 1, 4);
    put(head, names.size(), 4);
    put(head, text.size(), 4);
    head.insert(head.end(), text.begin(), text.end());
    std::vector<uint64_t> slots;
    for (const auto& [name, extent] : names) {
        head.push_back(uint8_t(name.size()));
        head.insert(head.end(), name.begin(), name.end());
        slots.push_back(head.size());
        head.resize(head.size() + 20, 0);
    }
    if (!out.append(head)) return import_write_failed;

    uint64_t copied = 0;
    if (control.progress) control.progress(0, total);
    std::vector<uint8_t> bytes;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (control.cancel && control.cancel->load()) return import_cancelled;
        const auto& [name, extent] = names[i];
        const uint64_t offset = out.position();
        uint32_t flags = 0;
        if ((name == "1ST_READ.BIN" && !descrambled.empty()) || ends_with(name, ".STR", 5)) {
            if (!read_file(map, extent, bytes)) return import_unreadable;
            if (name == "1ST_READ.BIN") {
                bytes = descrambled;
            } else if (is_convertible_stream(name, bytes)) {
                bytes = convert_stream(bytes);
                flags = 1;
            }
            if (!out.append(bytes)) return import_write_failed;
            copied += extent.size;
        } else {
            // Stored as it is: copied in runs of sectors, so a large file is never held whole.
            for (uint64_t done = 0; done < extent.size;) {
                const uint64_t n = std::min<uint64_t>(copy_run_bytes, extent.size - done);
                bytes.clear();
                if (!read_disc_sectors(map, uint32_t(extent.lba + done / 2048), uint32_t((n + 2047) / 2048), bytes))
                    return import_unreadable;
                bytes.resize(n);
                if (!out.append(bytes)) return import_write_failed;
                done += n;
                copied += n;
                if (control.progress && done < extent.size) control.progress(copied, total);
            }
        }
        std::vector<uint8_t> slot;
        put(slot, offset, 8);
        put(slot, out.position() - offset, 8);
        put(slot, flags, 4);
        if (!out.write(slot.data(), slot.size(), slots[i])) return import_write_failed;
        if (control.progress) control.progress(copied, total);
    }
    return out.finish(pack) ? import_done : import_write_failed;
}

} // namespace

const ExecutableCheck* expected_build() { return nullptr; }

bool is_expected_executable(const std::vector<uint8_t>& exe, const ExecutableCheck* check) {
    if (check == nullptr || exe.size() <= check->min_length) return false;
    for (const ExecutableCheck::Name& n : check->names) {
        if (uint64_t(n.place) + 4 > exe.size()) return false;
        const uint32_t address = le32(&exe[n.place]);
        if (address < load_address) return false;
        const uint64_t at = address - load_address;
        if (at + n.name.size() + 1 > exe.size() || std::memcmp(&exe[at], n.name.data(), n.name.size()) != 0 || exe[at + n.name.size()] != 0)
            return false;
    }
    return uint64_t(check->value_place) + 6 <= exe.size() && std::memcmp(&exe[check->value_place], check->value.data(), 6) == 0;
}

std::vector<uint8_t> descramble_executable(const std::vector<uint8_t>& in) {
    std::vector<uint8_t> out(in.size());
    uint32_t seed = uint32_t(in.size()) & 0x7FFF;
    auto draw = [&seed] {
        seed = (seed * 2109 + 9273) & 0x7FFF;
        return (seed + 0xC000) & 0xFFFF;
    };
    std::size_t pos = 0;
    std::vector<uint32_t> table;
    for (std::size_t chunk = 2u << 20; chunk >= 32; chunk /= 2) {
        while (in.size() - pos >= chunk) {
            const uint32_t slices = uint32_t(chunk / 32);
            table.resize(slices);
            for (uint32_t k = 0; k < slices; ++k) table[k] = k;
            for (uint32_t i = slices; i-- > 0;) {
                const uint32_t x = uint32_t((uint64_t(draw()) * i) >> 16);
                std::swap(table[i], table[x]);
                std::memcpy(&out[pos + std::size_t(table[i]) * 32], &in[pos + std::size_t(slices - 1 - i) * 32], 32);
            }
            pos += chunk;
        }
    }
    std::memcpy(out.data() + pos, in.data() + pos, in.size() - pos);
    return out;
}

uint32_t import_disc(const std::filesystem::path& image, const std::filesystem::path& pack, const ImportControl& control) {
    try {
        {
            std::error_code error;
            const int fd = ozarur::platform::open_regular_file(image, error);
            if (fd < 0) return import_unreadable;
            ::close(fd);
        }
        const std::string extension = content::upper_ascii(image.extension().string());
        SectorMap map;
        FileMap files;
        bool found = false;
        if (extension == ".GDI") found = find_gdi_layout(image, map, files);
        else if (extension == ".CUE") found = find_cue_layout(image, map, files);
        else if (extension == ".CHD") found = find_chd_layout(image, map, files);
        else found = find_iso_in_image(image, map, files);
        if (!found) return import_not_pellix;

        std::vector<uint8_t> exe;
        if (!read_file(map, files.at("1ST_READ.BIN"), exe)) return import_unreadable;
        std::vector<uint8_t> descrambled;
        if (!is_expected_executable(exe, control.check)) {
            descrambled = descramble_executable(exe);
            if (!is_expected_executable(descrambled, control.check)) return import_wrong_version;
        }
        return write_pack(image, pack, map, files, descrambled, control);
    } catch (const SheetError&) {
        return import_unreadable; // a malformed number in a sheet
    } catch (const std::exception&) {
        return import_unreadable; // the temporary pack, if any, is already removed
    }
}

} // namespace vessik::rompellix::dc
