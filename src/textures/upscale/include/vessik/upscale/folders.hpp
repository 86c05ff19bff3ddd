#pragma once
// The tree under the data folder where texture dumps, the user's upscales and the caches of
// generated upscales live. Every path is built fresh from the data folder on each call; none of
// these functions creates a folder.
#include <filesystem>
#include <string>
#include <vector>

namespace vessik::upscale {

std::filesystem::path asset_dump_folder();      // data folder / "asset_dump"
std::filesystem::path generated_cache_folder(); // asset_dump / "generated_texture_cache"
std::filesystem::path textures_folder();        // asset_dump / "textures"
std::filesystem::path user_texture_pack_folder(); // asset_dump / "user_texture_pack"
std::filesystem::path work_folder();            // generated_texture_cache / "work"

// "", "vessik", "corvane", "pellix", "pellixdc": the per-game folders of "textures" and
// "user_texture_pack"; the empty id stands for the top folder itself.
const std::vector<std::string>& game_ids();

// Moves a folder to a new place, or merges it into one that exists: files already there win;
// the moved copy of such a file is deleted when drop_duplicates is set and left otherwise.
// Links are never followed. Errors are ignored: what cannot move stays.
void move_tree(const std::filesystem::path& source, const std::filesystem::path& target, bool drop_duplicates);
// Moves an earlier release's "texture_upscale" folder into the tree; run once at the worker's
// start. Prints one line when there is something to move.
void migrate_old_folder();

} // namespace vessik::upscale
