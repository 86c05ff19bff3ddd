#include "vessik/upscale/names.hpp"

#include <string_view>
#include <unordered_map>

#include "vessik/upscale/folders.hpp"
#include "vessik/upscale/image.hpp"

namespace fs = std::filesystem;

namespace vessik::upscale {

namespace {

constexpr std::string_view kHeader = "# <image path> <image key>. Written by Dump Textures, read by Install Upscaled.\n";

bool white(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view next_token(std::string_view& line) {
    size_t start = 0;
    while (start < line.size() && white(line[start])) {
        start++;
    }
    size_t end = start;
    while (end < line.size() && !white(line[end])) {
        end++;
    }
    std::string_view token = line.substr(start, end - start);
    line.remove_prefix(end);
    return token;
}

// A name joined to the game folder must stay inside it.
bool stays_inside(std::string_view path) {
    if (path.empty() || path[0] == '/' || path[0] == '\\' || (path.size() >= 2 && path[1] == ':')) {
        return false;
    }
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find_first_of("/\\", start);
        if (end == std::string_view::npos) {
            end = path.size();
        }
        if (path.substr(start, end - start) == "..") {
            return false;
        }
        start = end + 1;
    }
    return true;
}

std::string utf8(const fs::path& path) {
    std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

fs::path from_utf8(const std::string& text) { return fs::path(std::u8string(text.begin(), text.end())); }

} // namespace

void write_names(const fs::path& dir, const GameNames& names) {
    std::string text(kHeader);
    for (const auto& [path, entry] : names) {
        text += entry.path;
        text += ' ';
        text += hex16(entry.key);
        text += '\n';
    }
    write_file(dir / "names.txt",
               std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

std::vector<NameEntry> read_names(const fs::path& dir) {
    std::vector<NameEntry> entries;
    const std::vector<uint8_t> bytes = read_file(dir / "names.txt");
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::string_view path = next_token(line);
        std::string_view key = next_token(line);
        NameEntry entry;
        if (path.empty() || key.empty() || !parse_hex16(key, entry.key) || !stays_inside(path)) {
            continue;
        }
        entry.path = std::string(path);
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::string relative_name(const fs::path& file, const fs::path& base) {
    fs::path relative = file.lexically_relative(base);
    relative.replace_extension();
    std::string name = utf8(relative);
    for (char& c : name) {
        if (c == '\\') {
            c = '/';
        }
    }
    return name;
}

void adopt_key_named_files(const std::string& game_id, const NamesMap& names) {
    struct Owner {
        const std::string* game;
        const std::string* path;
    };
    // The game's own names first, then every game's in id order; the first name of a key wins.
    std::unordered_map<uint64_t, Owner> owners;
    auto add = [&](const std::string& game, const GameNames& entries) {
        for (const auto& [path, entry] : entries) {
            owners.emplace(entry.key, Owner{&game, &entry.path});
        }
    };
    if (auto own = names.find(game_id); own != names.end()) {
        add(own->first, own->second);
    }
    for (const auto& [game, entries] : names) {
        add(game, entries);
    }

    const fs::path pack = user_texture_pack_folder();
    std::error_code ec;
    std::vector<fs::path> files;
    for (auto it = fs::directory_iterator(pack / game_id, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        if (it->is_regular_file(ec) && !it->is_symlink(ec)) {
            files.push_back(it->path());
        }
    }
    for (const fs::path& file : files) {
        const std::string name = utf8(file.filename());
        uint64_t key = 0;
        if (!parse_hex16(name, key)) {
            continue;
        }
        auto owner = owners.find(key);
        if (owner == owners.end()) {
            continue;
        }
        const fs::path target = pack / *owner->second.game / from_utf8(*owner->second.path + name.substr(16));
        fs::create_directories(target.parent_path(), ec);
        if (fs::exists(fs::symlink_status(target, ec))) {
            const std::vector<uint8_t> mine = read_file(file);
            if (!mine.empty() && mine == read_file(target)) {
                fs::remove(file, ec);
            }
        } else {
            fs::rename(file, target, ec);
        }
    }
}

} // namespace vessik::upscale
