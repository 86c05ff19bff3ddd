// Start-up pass that brings files of older layouts into the data store's documents and the
// settings files. Runs once, before any other user of the store, holding the store's lock and
// writing synchronously.
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "vessik/data_folder.hpp"
#include "vessik/data_store.hpp"
#include "vessik/data_store_writer.hpp"
#include "zarnik/game_registry.hpp"

namespace vessik {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

bool path_exists(const fs::path& path) {
    std::error_code ec;
    return fs::exists(path, ec);
}

// An old file that cannot be read is kept aside rather than deleted, so its data can still be
// recovered by hand.
void set_aside_unreadable(const fs::path& path) {
    fs::path corrupt = path;
    corrupt += ".corrupt";
    std::error_code ec;
    fs::rename(path, corrupt, ec);
}

// Removes a migrated old file; one that exists but does not read as an object is set aside.
void retire_old_file(const fs::path& path) {
    json ignored;
    if (path_exists(path) && !read_json_object_file(path, ignored)) {
        std::printf("[Data] Couldn't read %s\n", path.c_str());
        std::fflush(stdout);
        set_aside_unreadable(path);
        return;
    }
    remove_file_and_backups(path);
}

// A rename that falls back to copy and remove when the target lies on another volume.
void move_entry(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    fs::rename(from, to, ec);
    if (!ec) {
        return;
    }
    ec.clear();
    fs::copy(from, to, fs::copy_options::recursive, ec);
    if (!ec) {
        fs::remove_all(from, ec);
    }
}

void migrate_old_game_files(const fs::path& data) {
    static const std::pair<const char*, const char*> old_files[] = {
        {"carpellix.json", "cars"},
        {"collectibles.json", "collectibles"},
        {"trackpellix_records.json", "records"},
        {"trackpellix.json", "track_select"},
    };
    json& doc = data_store_document(data_store_game);
    bool stored = false;
    std::vector<fs::path> removals;
    for (const auto& [name, key] : old_files) {
        fs::path path = data / name;
        if (!path_exists(path)) {
            continue;
        }
        json value;
        if (!read_json_object_file(path, value)) {
            std::printf("[Data] Couldn't read %s\n", path.c_str());
            std::fflush(stdout);
            continue;
        }
        if (!doc.contains(key)) {
            doc[key] = std::move(value);
            stored = true;
        }
        removals.push_back(path);
    }
    if (!stored || data_store_save_now(data_store_game, doc)) {
        for (const fs::path& path : removals) {
            remove_file_and_backups(path);
        }
    }
}

void migrate_ghosts(const fs::path& data) {
    fs::path old_folder = data / "ghosts";
    fs::path new_folder = saves_folder() / "ghosts";
    std::error_code ec;
    fs::file_status status = fs::symlink_status(old_folder, ec);
    if (ec || fs::is_symlink(status) || !fs::is_directory(status)) {
        return;
    }
    fs::create_directories(new_folder, ec);
    std::vector<fs::path> entries;
    for (fs::directory_iterator it(old_folder, ec), end; !ec && it != end; it.increment(ec)) {
        entries.push_back(it->path());
    }
    for (const fs::path& entry : entries) {
        fs::path target = new_folder / entry.filename();
        if (!path_exists(target)) {
            move_entry(entry, target);
        }
    }
    fs::remove(old_folder, ec);
}

void migrate_controller_files(const fs::path& data) {
    json& doc = data_store_document(data_store_players);
    fs::path bindings = data / "bindings.json";
    bool changed = false;
    if (doc.contains("players")) {
        json old = std::move(doc);
        doc = json::object();
        doc["controllers"] = std::move(old);
        changed = true;
    }
    bool bindings_exists = path_exists(bindings);
    bool bindings_readable = false;
    if (bindings_exists && !doc.contains("bindings")) {
        json value;
        if (read_json_object_file(bindings, value)) {
            doc["bindings"] = std::move(value);
            bindings_readable = true;
            changed = true;
        }
    }
    if (changed) {
        if (data_store_save_now(data_store_players, doc) && bindings_exists) {
            bindings_readable ? remove_file_and_backups(bindings) : retire_old_file(bindings);
        }
    } else if (bindings_exists) {
        retire_old_file(bindings);
    }
}

void migrate_games_file(const fs::path& data) {
    static const struct {
        const char* file;
        const char* from;
        const char* to;
    } moves[] = {
        {"pellix.json", "wings", "wings"},
        {"pellix.json", "tracks", "pellix_tracks"},
        {"pellix.json", "cars", "pellix_cars"},
        {"pellix.json", "computer_cars", "pellix_computer_cars"},
        {"pellix.json", "car_speeds", "car_speeds"},
        {"pellix.json", "wing_style_p1", "wing_style_p1"},
        {"pellix.json", "wing_style_p2", "wing_style_p2"},
        {"corvane1.json", "tracks", "corvane_tracks"},
    };
    fs::path games = data / "games.json";
    json existing;
    if (!read_json_object_file(games, existing)) {
        json built = json::object();
        json sources[2];
        bool readable[2] = {read_json_object_file(data / "pellix.json", sources[0]),
                            read_json_object_file(data / "corvane1.json", sources[1])};
        for (const auto& move : moves) {
            int index = std::string(move.file) == "pellix.json" ? 0 : 1;
            if (readable[index] && sources[index].contains(move.from)) {
                built[move.to] = sources[index][move.from];
            }
        }
        if (!built.empty() && !write_json_file(games, built, 4)) {
            return;
        }
    }
    retire_old_file(data / "pellix.json");
    retire_old_file(data / "corvane1.json");
}

void migrate_wing_styles(const fs::path& data) {
    json& doc = data_store_document(data_store_game);
    json games;
    if (doc.contains("wings") || !read_json_object_file(data / "games.json", games)) {
        return;
    }
    json styles = json::array();
    bool any = false;
    for (int n = 1; n <= 4; n++) {
        auto it = games.find("wing_style_p" + std::to_string(n));
        int style = 0;
        // A value that is not a string counts as absent.
        if (it != games.end() && it->is_string()) {
            any = true;
            const std::string& text = it->get_ref<const std::string&>();
            style = text == "Style2" ? 1 : text == "Style3" ? 2 : 0;
        }
        styles.push_back(style);
    }
    if (any) {
        doc["wings"] = json{{"styles", std::move(styles)}};
        data_store_save_now(data_store_game, doc);
    }
}

void migrate_sound_file(const fs::path& data) {
    fs::path sound_path = data / "sound.json";
    json sound;
    if (read_json_object_file(sound_path, sound) && sound.contains("menu_music")) {
        std::string choice = sound["menu_music"].is_string() ? sound["menu_music"].get<std::string>() : "Vessik";
        static const std::pair<const char*, const char*> songs[] = {
            {"Vessik", "menu_song_q4"}, {"Corvane1", "menu_song_j7"}, {"Pellix", "menu_song_qx9"}};
        for (const auto& [value, key] : songs) {
            if (!sound.contains(key)) {
                sound[key] = choice == "Shuffle" || choice == value;
            }
        }
        sound.erase("menu_music");
        write_json_file(sound_path, sound, 4);
    }
    sound = json();
    if (read_json_object_file(sound_path, sound) && sound.contains("menu_song_qx9") &&
        sound["menu_song_qx9"].is_boolean() && !sound.contains("menu_song_qx9dc")) {
        sound["menu_song_qx9dc"] = sound["menu_song_qx9"];
        write_json_file(sound_path, sound, 4);
    }
    sound = json();
    if (read_json_object_file(sound_path, sound) && sound.contains("soundtrack_qx9")) {
        std::string choice =
            sound["soundtrack_qx9"].is_string() ? sound["soundtrack_qx9"].get<std::string>() : "Source";
        if (choice == "Source") {
            json games;
            bool n64 = read_json_object_file(data / "games.json", games) && games.contains("pellix_source") &&
                       games["pellix_source"] == "N64";
            choice = n64 ? "N64" : "Dreamcast";
        }
        if (!sound.contains("qx9_songs_n64")) sound["qx9_songs_n64"] = choice != "Dreamcast";
        if (!sound.contains("qx9_songs_dc")) sound["qx9_songs_dc"] = choice != "N64";
        sound.erase("soundtrack_qx9");
        write_json_file(sound_path, sound, 4);
    }
}

void migrate_pellix_menus(const fs::path& data) {
    fs::path games_path = data / "games.json";
    json games;
    if (!read_json_object_file(games_path, games) || !games.contains("pellix_menus") ||
        games.contains("pellix_menu_fonts")) {
        return;
    }
    json& menus = games["pellix_menus"];
    bool on = false;
    if (menus.is_boolean()) {
        on = menus.get<bool>();
        menus = on ? "Style" : "Off";
    } else if (menus.is_string()) {
        on = menus == "Style" || menus == "Layout";
    }
    games["pellix_menu_fonts"] = on;
    games["pellix_menu_sounds"] = on;
    games["pellix_menu_background"] = on;
    write_json_file(games_path, games, 4);
}

void migrate_cheats(const fs::path& data) {
    fs::path cheats_path = data / "cheats.json";
    json cheats;
    if (!read_json_object_file(cheats_path, cheats) || !cheats.contains("cheat_resurrect_in_place") ||
        !cheats["cheat_resurrect_in_place"].is_boolean()) {
        return;
    }
    bool levitation = cheats.contains("cheat_levitation") && cheats["cheat_levitation"] == true;
    cheats["cheat_resurrect_in_place"] =
        !cheats["cheat_resurrect_in_place"].get<bool>() ? "Off" : levitation ? "Levitation" : "On";
    cheats.erase("cheat_levitation");
    write_json_file(cheats_path, cheats, 4);
}

} // namespace

void data_store_load_and_migrate() {
    std::lock_guard lock(data_store_mutex());
    fs::path data = zarnik::get_data_folder();
    migrate_old_game_files(data);
    migrate_ghosts(data);
    migrate_controller_files(data);
    migrate_games_file(data);
    migrate_wing_styles(data);
    migrate_sound_file(data);
    migrate_pellix_menus(data);
    migrate_cheats(data);
}

} // namespace vessik
