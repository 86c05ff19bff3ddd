#include "../disc_text.hpp"
#include "sector_map.hpp"

#include <ozarur/platform/file_read.hpp>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <utility>

namespace vessik::rompellix::dc {
namespace {

constexpr std::size_t max_sheet_bytes = 1 << 20;
constexpr uint32_t none = 0xFFFFFFFF;

// A decimal that must be there: a token that doesn't begin with one, or whose number doesn't fit
// in 32 bits, ends the import.
uint32_t sheet_number(const std::string& token) {
    std::size_t i = 0;
    while (i < token.size() && std::isspace(static_cast<unsigned char>(token[i]))) ++i;
    if (i == token.size() || !std::isdigit(static_cast<unsigned char>(token[i]))) throw SheetError{};
    uint64_t value = 0;
    for (; i < token.size() && std::isdigit(static_cast<unsigned char>(token[i])); ++i) {
        value = value * 10 + uint64_t(token[i] - '0');
        if (value > UINT32_MAX) throw SheetError{};
    }
    return uint32_t(value);
}

std::filesystem::path sheet_file(const std::filesystem::path& sheet, const std::string& name) {
    return sheet.parent_path() / content::path_from_utf8(name);
}

struct CueTrack {
    uint32_t sector_size = 2352;
    uint32_t data_offset = 0;
    bool is_data = false;
    uint32_t first_index = none;
    uint32_t index1 = none;
};

struct CueFile {
    std::filesystem::path path;
    bool high_density = false;
    std::vector<CueTrack> tracks;
};

CueTrack cue_track_form(const std::string& mode) {
    if (mode == "MODE1/2352") return {2352, 16, true};
    if (mode == "MODE2/2352") return {2352, 24, true};
    if (mode == "MODE2/2336") return {2336, 8, true};
    if (mode == "MODE1/2048" || mode == "MODE2/2048") return {2048, 0, true};
    return {2352, 0, false};
}

} // namespace

std::vector<std::string> split_sheet_line(const std::string& line) {
    std::vector<std::string> tokens;
    std::size_t i = 0;
    while (true) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        if (i == line.size()) return tokens;
        if (line[i] == '"') {
            const std::size_t close = line.find('"', i + 1);
            const std::size_t end = close == std::string::npos ? line.size() : close;
            tokens.push_back(line.substr(i + 1, end - i - 1));
            i = close == std::string::npos ? line.size() : close + 1;
        } else {
            std::size_t end = i;
            while (end < line.size() && !std::isspace(static_cast<unsigned char>(line[end]))) ++end;
            tokens.push_back(line.substr(i, end - i));
            i = end;
        }
    }
}

bool find_gdi_layout(const std::filesystem::path& sheet, SectorMap& map, FileMap& files) {
    auto text = ozarur::platform::read_regular_text(sheet, max_sheet_bytes);
    if (!text) return false;
    SectorMap trial;
    bool first = true, opened_all = true;
    content::for_each_line(text.text, [&](std::string_view view) {
        if (std::exchange(first, false) || !opened_all) return; // the first line holds the track count
        const std::vector<std::string> t = split_sheet_line(std::string(view));
        if (t.size() < 5 || t[2] != "4") return; // only data tracks
        const uint32_t sector_size = sheet_number(t[3]);
        if (sector_size != 2048 && sector_size != 2336 && sector_size != 2352) return;
        DiscRegion region;
        region.stream = ImageFile::open(sheet_file(sheet, t[4]));
        if (!region.stream) {
            opened_all = false;
            return;
        }
        region.start = sheet_number(t[1]);
        region.sector_size = sector_size;
        region.data_offset = sector_size == 2352 ? 16 : sector_size == 2336 ? 8 : 0;
        region.count = region.stream->size() / sector_size;
        trial.push_back(std::move(region));
    });
    FileMap found;
    if (!opened_all || !accept_layout(trial, gd_descriptor, found)) return false;
    map = std::move(trial);
    files = std::move(found);
    return true;
}

bool find_cue_layout(const std::filesystem::path& sheet, SectorMap& map, FileMap& files) {
    auto text = ozarur::platform::read_regular_text(sheet, max_sheet_bytes);
    if (!text) return false;
    std::vector<CueFile> cue;
    bool high = false, high_seen = false;
    content::for_each_line(text.text, [&](std::string_view view) {
        const std::vector<std::string> t = split_sheet_line(std::string(view));
        if (t.empty()) return;
        const std::string command = content::upper_ascii(t[0]);
        if (command == "REM" && t.size() >= 2) {
            const std::string area = content::upper_ascii(t[1]);
            if (area == "SINGLE-DENSITY") high = false;
            if (area == "HIGH-DENSITY") high = high_seen = true;
        } else if (command == "FILE" && t.size() >= 2) {
            cue.push_back({sheet_file(sheet, t[1]), high, {}});
        } else if (command == "TRACK" && t.size() >= 3 && !cue.empty()) {
            cue.back().tracks.push_back(cue_track_form(content::upper_ascii(t[2])));
        } else if (command == "INDEX" && t.size() >= 3 && !cue.empty() && !cue.back().tracks.empty()) {
            unsigned minutes = 0, seconds = 0, frames = 0;
            if (std::sscanf(t[2].c_str(), "%u:%u:%u", &minutes, &seconds, &frames) != 3) return;
            const uint32_t f = minutes * 4500 + seconds * 75 + frames;
            CueTrack& track = cue.back().tracks.back();
            track.first_index = std::min(track.first_index, f);
            if (sheet_number(t[1]) == 1) track.index1 = f;
        }
    });

    if (!high_seen) {
        // A CD sheet: the data track's own file holds the file system.
        for (const CueFile& file : cue)
            if (std::any_of(file.tracks.begin(), file.tracks.end(), [](const CueTrack& t) { return t.is_data; }) &&
                find_iso_in_image(file.path, map, files))
                return true;
        return false;
    }

    // A GD-ROM sheet: the first high-density file starts at 45000, each later one where the one
    // before it ends.
    SectorMap trial;
    uint64_t running = 0;
    bool first_high = true;
    for (const CueFile& file : cue) {
        if (file.tracks.empty()) continue;
        std::shared_ptr<ImageFile> stream = ImageFile::open(file.path);
        if (!stream) return false;
        const uint32_t file_sector = file.tracks[0].sector_size;
        const uint64_t sectors = stream->size() / file_sector;
        uint64_t base = running;
        if (file.high_density && std::exchange(first_high, false)) base = gd_high_density_start;
        running = base + sectors;
        if (!file.high_density) continue;
        for (std::size_t i = 0; i < file.tracks.size(); ++i) {
            const CueTrack& track = file.tracks[i];
            if (!track.is_data || track.index1 == none) continue;
            uint64_t end = sectors;
            if (i + 1 < file.tracks.size() && file.tracks[i + 1].first_index != none)
                end = std::min<uint64_t>(file.tracks[i + 1].first_index, sectors);
            if (end <= track.index1 || base + track.index1 > UINT32_MAX) continue;
            DiscRegion region;
            region.stream = stream;
            region.start = uint32_t(base + track.index1);
            region.file_offset = uint64_t(track.index1) * file_sector;
            region.sector_size = track.sector_size;
            region.data_offset = track.data_offset;
            region.count = end - track.index1;
            trial.push_back(std::move(region));
        }
    }
    FileMap found;
    if (!accept_layout(trial, gd_descriptor, found)) return false;
    map = std::move(trial);
    files = std::move(found);
    return true;
}

bool find_chd_layout(const std::filesystem::path& path, SectorMap& map, FileMap& files) {
    auto image = std::make_shared<chd::Image>();
    if (!image->open(path)) return false;
    auto region_of = [&](const chd::Track& t, uint32_t start) {
        DiscRegion region;
        region.image = image;
        region.start = start;
        region.sector_size = chd::Image::frame_bytes;
        region.data_offset = t.data_offset;
        region.count = t.frames;
        region.first_frame = t.first_frame;
        return region;
    };
    if (image->is_gdrom) {
        SectorMap trial;
        for (const chd::Track& t : image->tracks)
            if (!t.audio) trial.push_back(region_of(t, t.lba));
        FileMap found;
        if (accept_layout(trial, gd_descriptor, found)) {
            map = std::move(trial);
            files = std::move(found);
            return true;
        }
    }
    for (const chd::Track& t : image->tracks)
        if (!t.audio && mount_region(region_of(t, 0), map, files)) return true;
    return false;
}

} // namespace vessik::rompellix::dc
