#include "vessik/content/chd_image.hpp"

#include "chd/chd_file.hpp"
#include "read_at.hpp"

#include <ozarur/platform/file_read.hpp>

#include <algorithm>
#include <charconv>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace vessik::chd {
namespace {

constexpr uint32_t tag_cht2 = make_tag('C', 'H', 'T', '2');
constexpr uint32_t tag_chtr = make_tag('C', 'H', 'T', 'R');
constexpr uint32_t tag_chgd = make_tag('C', 'H', 'G', 'D');
constexpr std::size_t max_metadata_text = 255;

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

uint64_t decimal(const std::string& text) {
    uint64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc{} ? value : 0;
}

uint32_t data_offset_of(const std::string& type) {
    if (type == "MODE2_RAW") return 24;
    if (type == "MODE1_RAW") return 16;
    if (type == "MODE2" || type == "MODE2_FORM_MIX") return 8;
    return 0;
}

uint32_t clamp32(uint64_t v) { return uint32_t(std::min<uint64_t>(v, UINT32_MAX)); }

// The track table from the metadata texts in the order they were read. A track reaching past the
// stored frames is cut to them, so no reader walks off the image.
std::vector<Track> build_tracks(const std::vector<std::string>& texts, bool gdrom, uint64_t stored_frames) {
    std::vector<Track> tracks;
    uint64_t position = 0, address = 0;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const std::string& text = texts[i];
        Track t;
        t.number = clamp32(decimal(metadata_value(text, "TRACK")));
        t.type = metadata_value(text, "TYPE");
        t.audio = t.type == "AUDIO";
        t.data_offset = data_offset_of(t.type);
        const uint64_t frames = std::min<uint64_t>(decimal(metadata_value(text, "FRAMES")), stored_frames);
        const uint64_t pregap = std::min<uint64_t>(decimal(metadata_value(text, "PREGAP")), stored_frames);
        const std::string pregap_type = metadata_value(text, "PGTYPE");
        const bool stored_pregap = !pregap_type.empty() && pregap_type[0] == 'V';

        uint64_t base;
        if (gdrom && t.number == 3) base = 45000; // the first track of the high-density area
        else if (stored_pregap || i == 0) base = address;
        else base = address + pregap;
        const uint64_t skip = stored_pregap ? std::min(frames, pregap) : 0;
        const uint64_t first = std::min(position + skip, stored_frames);
        t.first_frame = uint32_t(first);
        t.frames = uint32_t(std::min(frames - skip, stored_frames - first));
        t.lba = clamp32(base + skip);
        tracks.push_back(std::move(t));
        address = std::min<uint64_t>(base + frames, UINT32_MAX);
        position = std::min<uint64_t>(position + (frames + 3) / 4 * 4, stored_frames);
    }
    std::stable_sort(tracks.begin(), tracks.end(), [](const Track& a, const Track& b) { return a.number < b.number; });
    return tracks;
}

} // namespace

std::string metadata_value(const std::string& text, const std::string& key) {
    const std::size_t at = text.find(key + ":");
    if (at == std::string::npos || (at != 0 && !is_blank(text[at - 1]))) return {};
    const std::size_t start = at + key.size() + 1;
    std::size_t end = start;
    while (end < text.size() && !is_blank(text[end])) ++end;
    return text.substr(start, end - start);
}

struct Image::OpenState {
    int fd = -1;
    ChdFile file;
    std::mutex mutex;
    std::vector<uint8_t> hunk;
    int64_t cached = -1;
    ~OpenState() {
        if (fd >= 0) ::close(fd);
    }
};

Image::Image() = default;
Image::~Image() = default;

bool Image::open(const std::filesystem::path& path) {
    auto state = std::make_unique<OpenState>();
    std::error_code error;
    state->fd = ozarur::platform::open_regular_file(path, error);
    if (state->fd < 0) return false;
    struct stat st {};
    if (::fstat(state->fd, &st) != 0 || st.st_size < 0) return false;
    const int fd = state->fd;
    auto read_at = [fd](uint64_t offset, uint8_t* out, std::size_t size) { return content::read_at(fd, offset, out, size); };
    if (!state->file.open(read_at, uint64_t(st.st_size))) return false;

    // The first of the tags that has texts is the one used.
    std::vector<std::string> texts;
    uint32_t used = 0;
    for (uint32_t tag : {tag_cht2, tag_chtr, tag_chgd}) {
        for (const MetadataEntry& entry : state->file.metadata()) {
            if (entry.tag != tag) continue;
            std::size_t n = std::min(entry.data.size(), max_metadata_text);
            auto zero = std::find(entry.data.begin(), entry.data.begin() + std::ptrdiff_t(n), uint8_t{0});
            texts.emplace_back(entry.data.begin(), zero);
        }
        if (!texts.empty()) {
            used = tag;
            break;
        }
    }
    if (texts.empty()) return false;

    const uint64_t stored_frames = state->file.logical_bytes() / cd_frame_size;
    tracks = build_tracks(texts, used == tag_chgd, stored_frames);
    is_gdrom = used == tag_chgd;
    state->hunk.assign(state->file.hunk_bytes(), 0);
    state_ = std::move(state);
    return true;
}

bool Image::read_frame(uint32_t frame, uint8_t* out) {
    if (!state_) return false;
    const uint32_t per_hunk = state_->file.hunk_bytes() / cd_frame_size;
    const uint32_t hunk = frame / per_hunk;
    if (hunk >= state_->file.hunk_count()) return false;

    std::lock_guard lock(state_->mutex);
    if (state_->cached != int64_t(hunk)) {
        if (!state_->file.read_hunk(hunk, state_->hunk.data())) {
            state_->cached = -1;
            return false;
        }
        state_->cached = hunk;
    }
    const uint8_t* src = state_->hunk.data() + std::size_t(frame % per_hunk) * cd_frame_size;
    const Track* track = nullptr;
    for (const Track& t : tracks) {
        if (frame >= t.first_frame && frame - t.first_frame < t.frames) {
            track = &t;
            break;
        }
    }
    if (track && track->audio) {
        for (uint32_t i = 0; i < frame_bytes; i += 2) {
            out[i] = src[i + 1];
            out[i + 1] = src[i];
        }
    } else {
        std::copy(src, src + frame_bytes, out);
    }
    return true;
}

} // namespace vessik::chd
