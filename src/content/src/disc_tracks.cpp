#include "vessik/content/disc_tracks.hpp"

#include "vessik/content/chd_image.hpp"
#include "vessik/content/ps1_disc.hpp"

#include "disc_text.hpp"
#include "read_at.hpp"

#include <ozarur/platform/file_read.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace vessik::corvane_ps1 {
namespace {

constexpr uint64_t frame_bytes = chd::Image::frame_bytes;
constexpr std::size_t max_sheet_bytes = 1 << 20;

struct CueTrack {
    int32_t number = 0;
    bool audio = false;
    std::filesystem::path file;
    int64_t index1 = -1;
    int64_t start = -1;
};

struct CcdTrack {
    int32_t number = 0;
    bool audio = false;
    int64_t index0 = -1;
    int64_t index1 = -1;
};

bool file_size(const std::filesystem::path& path, uint64_t& size) {
    std::uintmax_t got = 0;
    if (ozarur::platform::regular_file_size(path, got)) return false;
    size = got;
    return true;
}

// The decimal number at the start of `text` (leading blanks skipped), saturated; 0 when none.
int64_t leading_number(std::string_view text) {
    const std::string s(text);
    return std::strtoll(s.c_str(), nullptr, 10);
}

std::vector<DiscTrack> chd_tracks(const std::filesystem::path& path) {
    chd::Image image;
    if (!image.open(path)) return {};
    std::vector<DiscTrack> out;
    for (const chd::Track& t : image.tracks)
        if (t.audio && t.frames != 0) out.push_back({path, t.first_frame, uint64_t(t.frames) * frame_bytes, int32_t(t.number), true});
    return out;
}

// The cue sheet in `data`'s folder whose first FILE is `data`; empty when none.
std::filesystem::path sheet_naming(const std::filesystem::path& data) {
    std::error_code error;
    std::filesystem::path folder = data.parent_path();
    if (folder.empty()) folder = ".";
    const std::filesystem::path wanted = data.lexically_normal();
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::filesystem::path& candidate = it->path();
        if (content::upper_ascii(candidate.extension().string()) != ".CUE") continue;
        if (cue_data_file(candidate).lexically_normal() == wanted) return candidate;
    }
    return {};
}

std::vector<DiscTrack> cue_tracks(const std::filesystem::path& sheet) {
    auto text = ozarur::platform::read_regular_text(sheet, max_sheet_bytes);
    if (!text) return {};
    std::vector<CueTrack> tracks;
    std::filesystem::path file;
    content::for_each_line(text.text, [&](std::string_view line) {
        const std::size_t first = line.find_first_not_of(" \t");
        if (first == std::string_view::npos) return;
        std::size_t keyword_end = line.find_first_of(" \t", first);
        if (keyword_end == std::string_view::npos) keyword_end = line.size();
        const std::string keyword = content::upper_ascii(std::string(line.substr(first, keyword_end - first)));
        const std::string_view rest = line.substr(keyword_end);
        if (keyword == "TRACK") {
            CueTrack t;
            t.number = int32_t(std::clamp<int64_t>(leading_number(rest), INT32_MIN, INT32_MAX));
            t.audio = content::upper_ascii(std::string(line)).find("AUDIO") != std::string::npos;
            t.file = file;
            tracks.push_back(t);
        } else if (keyword == "INDEX" && !tracks.empty()) {
            int index = 0, minutes = 0, seconds = 0, frames = 0;
            if (std::sscanf(std::string(rest).c_str(), "%d %d:%d:%d", &index, &minutes, &seconds, &frames) != 4) return;
            const int64_t offset = (int64_t(minutes) * 4500 + int64_t(seconds) * 75 + frames) * int64_t(frame_bytes);
            CueTrack& t = tracks.back();
            if (index == 1) {
                t.index1 = offset;
                if (t.start == -1) t.start = offset;
            } else if (index == 0) {
                t.start = offset;
            }
        } else if (keyword == "FILE") {
            const std::size_t open_quote = line.find('"');
            const std::size_t close_quote = line.rfind('"');
            if (open_quote == std::string_view::npos || close_quote == open_quote) return;
            file = sheet.parent_path() / content::path_from_utf8(line.substr(open_quote + 1, close_quote - open_quote - 1));
        }
    });

    std::vector<DiscTrack> out;
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        const CueTrack& t = tracks[i];
        uint64_t size = 0;
        if (!t.audio || t.index1 < 0 || t.file.empty() || !file_size(t.file, size) || uint64_t(t.index1) >= size) continue;
        uint64_t end = size;
        if (i + 1 < tracks.size() && tracks[i + 1].file == t.file && tracks[i + 1].start >= 0)
            end = std::min(uint64_t(tracks[i + 1].start), size);
        if (uint64_t(t.index1) < end) out.push_back({t.file, uint64_t(t.index1), end - uint64_t(t.index1), t.number, false});
    }
    return out;
}

} // namespace

std::vector<DiscTrack> read_ccd_tracks(const std::filesystem::path& sheet) {
    auto text = ozarur::platform::read_regular_text(sheet, max_sheet_bytes);
    if (!text) return {};
    std::vector<CcdTrack> tracks;
    bool in_track = false;
    content::for_each_line(text.text, [&](std::string_view view) {
        const std::string line = content::upper_ascii(std::string(view));
        if (line.starts_with("[")) {
            in_track = line.starts_with("[TRACK ");
            if (in_track) tracks.push_back({int32_t(std::clamp<int64_t>(leading_number(line.substr(7)), INT32_MIN, INT32_MAX))});
            return;
        }
        if (!in_track) return;
        CcdTrack& t = tracks.back();
        if (line.starts_with("MODE=")) t.audio = leading_number(line.substr(5)) == 0;
        else if (line.starts_with("INDEX 0=")) t.index0 = leading_number(line.substr(8));
        else if (line.starts_with("INDEX 1=")) t.index1 = leading_number(line.substr(8));
    });

    const std::filesystem::path image = find_companion(sheet, ".IMG");
    uint64_t size = 0;
    if (image.empty() || !file_size(image, size) || size == 0) return {};
    // Sector numbers past this would overflow as byte offsets and lie past any image anyway.
    const int64_t max_sector = int64_t(size / frame_bytes) + 1;
    auto bytes = [&](int64_t sector) { return uint64_t(std::min(sector, max_sector)) * frame_bytes; };
    std::vector<DiscTrack> out;
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        const CcdTrack& t = tracks[i];
        if (!t.audio || t.index1 < 0) continue;
        uint64_t end = size;
        if (i + 1 < tracks.size()) {
            const CcdTrack& next = tracks[i + 1];
            if (next.index0 >= 0) end = std::min(bytes(next.index0), size);
            else if (next.index1 >= 0 && bytes(next.index1) < size) end = bytes(next.index1);
        }
        const uint64_t start = bytes(t.index1);
        if (start < end) out.push_back({image, start, end - start, t.number, false});
    }
    return out;
}

std::vector<DiscTrack> read_disc_tracks(const std::filesystem::path& path) {
    std::string extension = path.extension().string();
    extension = extension.size() == 4 ? content::upper_ascii(extension) : std::string();
    if (extension == ".CHD") return chd_tracks(path);
    if (extension == ".CCD") return read_ccd_tracks(path);
    if (extension == ".IMG") {
        const std::filesystem::path sheet = find_companion(path, ".CCD");
        if (!sheet.empty()) return read_ccd_tracks(sheet);
    }
    const std::filesystem::path sheet = extension == ".CUE" ? path : sheet_naming(path);
    if (sheet.empty()) return {};
    return cue_tracks(sheet);
}

bool read_disc_track(const DiscTrack& track, std::vector<uint8_t>& out) {
    if (track.from_chd) {
        chd::Image image;
        if (!image.open(track.path)) return false;
        const uint64_t frames = track.length / frame_bytes;
        uint64_t stored = 0;
        for (const chd::Track& t : image.tracks) stored = std::max<uint64_t>(stored, uint64_t(t.first_frame) + t.frames);
        // A record naming frames the image doesn't hold fails before anything is sized from it.
        if (track.offset + frames > stored) return false;
        out.resize(frames * frame_bytes);
        for (uint64_t i = 0; i < frames; ++i)
            if (!image.read_frame(uint32_t(track.offset + i), &out[i * frame_bytes])) return false;
        return true;
    }
    std::error_code error;
    const int fd = ozarur::platform::open_regular_file(track.path, error);
    if (fd < 0) return false;
    uint64_t size = 0;
    bool ok = file_size(track.path, size) && track.offset <= size && track.length <= size - track.offset;
    if (ok) {
        out.resize(track.length);
        ok = content::read_at(fd, track.offset, out.data(), out.size());
    }
    ::close(fd);
    return ok;
}

} // namespace vessik::corvane_ps1
