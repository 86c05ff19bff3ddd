#pragma once
// "names.txt": the link between a dumped texture's readable name and its image key. The dump
// writes one per game folder; the install and the worker read it back. Upscaling tools keep
// file names, so these names are how an upscaled file finds its texture.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace vessik::upscale {

struct NameEntry {
    std::string path; // inside the game folder, "/" between folders, no ".png"
    uint64_t key = 0; // image_hash of the decoded texture
};

// One game's names by path, in byte order: the order of the file's lines.
using GameNames = std::map<std::string, NameEntry>;
// Every game's names by game id.
using NamesMap = std::map<std::string, GameNames>;

// Writes dir / "names.txt" (the header line, then "<path> <hex16 key>" per entry) through a
// replacing write; a failure leaves the old file and is not reported. Creates no folder.
void write_names(const std::filesystem::path& dir, const GameNames& names);
// The entries of dir / "names.txt" in line order; nothing when it is missing or unreadable.
// Comment lines, lines without a path and a 16-digit key, and paths that could leave the game
// folder (absolute, or with a ".." step: the file is the user's to edit) are skipped.
std::vector<NameEntry> read_names(const std::filesystem::path& dir);
// The file's path relative to base (lexically), without its last extension, "/" between
// folders; empty when the two are unrelated.
std::string relative_name(const std::filesystem::path& file, const std::filesystem::path& base);

// Gives files saved under their image key directly in user_texture_pack_folder() / game_id
// their names from `names`: "<key><tail>" moves to "<path><tail>" in the folder of the game
// that names the key (game_id's own names first). A file whose named twin exists with the same
// bytes is deleted; with other bytes both stay. Errors are ignored.
void adopt_key_named_files(const std::string& game_id, const NamesMap& names);

} // namespace vessik::upscale
