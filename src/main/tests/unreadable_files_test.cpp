// Every file the program reads at start-up or when it opens mods, with a folder, a FIFO or a
// link to /dev/zero in its place: each reader treats it as unreadable and goes on. A reader
// that waited on the FIFO or read /dev/zero to the end would never return; the alarm ends the
// run instead of letting it hang.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <string>

#include "temp_data_folder.hpp"
#include "vessik/data_folder.hpp"
#include "vessik/data_store.hpp"
#include "vessik/startup_steps.hpp"
#include "zarnik/game_registry.hpp"
#include "zarnik/mods/mod_context.hpp"
#include "zarnik/mods/mod_list.hpp"
#include "zarnikui/program_config.hpp"

namespace vessik {
namespace {

namespace fs = std::filesystem;

const char* const substitutes[] = {"folder", "FIFO", "link to /dev/zero"};

void place_substitute(const std::string& kind, const fs::path& path) {
    fs::create_directories(path.parent_path());
    if (kind == "folder") {
        fs::create_directories(path / "inside");
    } else if (kind == "FIFO") {
        ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    } else {
        fs::create_symlink("/dev/zero", path);
    }
}

class UnreadableFilesTest : public testing_support::TempDataFolder {
protected:
    void SetUp() override {
        TempDataFolder::SetUp();
        old_cwd_ = fs::current_path();
        fs::create_directories(root_ / "exe");
        fs::current_path(root_ / "exe");
        zarnikui::programconfig::set_program_id(program_id);
        zarnik::reset_game_registry_for_tests();
        zarnik::GameEntry entry;
        entry.game_id = "vessik.test";
        entry.display_name = "Test";
        entry.rom_digest = 1;
        zarnik::register_game(entry);
    }
    void TearDown() override {
        fs::current_path(old_cwd_);
        zarnik::reset_game_registry_for_tests();
        TempDataFolder::TearDown();
    }
    fs::path old_cwd_;
};

TEST_F(UnreadableFilesTest, EveryReaderTreatsAFolderFifoOrDeviceLinkAsUnreadable) {
    struct Reader {
        const char* name;
        std::function<fs::path()> path;  // where the reader looks
        std::function<bool(const fs::path&)> read;  // true when it answered "unreadable"
    };
    const Reader readers[] = {
        {"data store document", [&] { return data_store_path(data_store_players); },
         [](const fs::path&) { return data_store_get(data_store_players, "bindings").empty(); }},
        {"old settings file in the migration", [&] { return data_ / "bindings.json"; },
         [](const fs::path&) {
             data_store_load_and_migrate();
             return data_store_get(data_store_players, "bindings").empty();
         }},
        {"mod list", [&] { return data_ / "mods.json"; },
         [](const fs::path& path) {
             std::string mode;
             std::unordered_set<std::string> enabled;
             std::vector<std::string> order;
             return !zarnik::mods::read_mod_list_config(path, mode, enabled, order);
         }},
        {"loose mod's manifest", [&] { return data_ / "mods" / "loose" / "mod.json"; },
         [](const fs::path& path) {
             zarnik::mods::ModContext context;
             std::string param;
             return context.open_mod_from_path(path.parent_path(), param, {}, true) ==
                    zarnik::mods::ModOpenError::no_manifest;
         }},
        {"mod thumbnail", [&] { return data_ / "mods" / "pictured" / "thumb.png"; },
         [](const fs::path& path) {
             std::ofstream(path.parent_path() / "mod.json") << R"({"id": "pictured"})";
             zarnik::mods::ModContext context;
             std::string param;
             return context.open_mod_from_path(path.parent_path(), param, {}, true) ==
                        zarnik::mods::ModOpenError::good &&
                    context.get_mod_thumbnail("pictured").empty();
         }},
        {"data-move marker", [&] { return root_ / "exe" / data_move_marker_name; },
         [&](const fs::path& path) {
             apply_pending_data_move();
             return !fs::exists(root_ / "xdg");
         }},
        {"ROM given by the user", [&] { return root_ / "game.z64"; },
         [](const fs::path& path) {
             return zarnik::import_rom(path, "vessik.test") == zarnik::RomImportResult::file_error;
         }},
        {"stored ROM", [&] { return data_ / "vessik.test.z64"; },
         [](const fs::path& path) {
             // Not valid, and not deleted as a mismatch either: it was never read.
             zarnik::check_stored_roms();
             std::error_code ec;
             return !zarnik::is_rom_valid("vessik.test") && fs::exists(fs::symlink_status(path, ec));
         }},
        {"controller mappings", [&] { return root_ / "exe" / "zarnikcontrollerdb.txt"; },
         [](const fs::path& path) { return !load_controller_mappings(path); }},
    };
    for (const char* kind : substitutes) {
        for (const Reader& reader : readers) {
            SCOPED_TRACE(std::string(reader.name) + " replaced by a " + kind);
            data_store_reset_for_tests();
            fs::path path = reader.path();
            place_substitute(kind, path);
            ::alarm(20);
            bool unreadable = false;
            EXPECT_NO_THROW(unreadable = reader.read(path));
            ::alarm(0);
            EXPECT_TRUE(unreadable);
            for (const fs::path& used : {data_, root_ / "game.z64", root_ / "exe" / data_move_marker_name,
                                         root_ / "exe" / "zarnikcontrollerdb.txt"}) {
                fs::remove_all(used);
            }
            fs::create_directories(data_);
        }
    }
}

} // namespace
} // namespace vessik
