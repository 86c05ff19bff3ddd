#include <gtest/gtest.h>

#include "temp_data_folder.hpp"
#include "vessik/data_store.hpp"

namespace vessik {
namespace {

using nlohmann::json;
using testing_support::read_json;
using testing_support::read_text;
using testing_support::write_text;
namespace fs = std::filesystem;

class DataStoreMigrationTest : public testing_support::TempDataFolder {
protected:
    json migrate_and_read(int document) {
        data_store_load_and_migrate();
        return json::parse(read_text(data_store_path(document)));
    }
};

TEST_F(DataStoreMigrationTest, OldGameFilesMergeAndExistingKeysWin) {
    write_text(data_store_path(data_store_game), R"({"collectibles": {"kept": true}})");
    write_text(data_ / "collectibles.json", R"({"dropped": true})");
    write_text(data_ / "carpellix.json", R"({"car": 1})");
    write_text(data_ / "carpellix.json.bak", R"({"car": 0})");
    write_text(data_ / "trackpellix.json", "not json");
    json doc = migrate_and_read(data_store_game);
    EXPECT_EQ(doc["collectibles"], json({{"kept", true}}));
    EXPECT_EQ(doc["cars"], json({{"car", 1}}));
    EXPECT_EQ(doc["version"], 1);
    EXPECT_FALSE(fs::exists(data_ / "collectibles.json"));
    EXPECT_FALSE(fs::exists(data_ / "carpellix.json"));
    EXPECT_FALSE(fs::exists(data_ / "carpellix.json.bak"));
    EXPECT_TRUE(fs::exists(data_ / "trackpellix.json"));  // unreadable: left alone
}

TEST_F(DataStoreMigrationTest, OlderPlayersLayoutAndBindings) {
    write_text(data_ / "players.json", R"({"players": [1, 2]})");
    write_text(data_ / "bindings.json", R"({"jump": "A"})");
    json doc = migrate_and_read(data_store_players);
    EXPECT_EQ(doc, json::parse(R"({"controllers": {"players": [1, 2]}, "bindings": {"jump": "A"}, "version": 1})"));
    EXPECT_FALSE(fs::exists(data_ / "bindings.json"));
}

// An old file that cannot be read is kept aside as "<name>.corrupt", never deleted.
TEST_F(DataStoreMigrationTest, UnreadableOldFilesAreSetAsideNotDeleted) {
    write_text(data_ / "bindings.json", "{ torn");
    write_text(data_ / "pellix.json", "[broken");
    write_text(data_ / "corvane1.json", R"({"tracks": [3]})");
    data_store_load_and_migrate();
    EXPECT_EQ(read_text(data_ / "bindings.json.corrupt"), "{ torn");
    EXPECT_EQ(read_text(data_ / "pellix.json.corrupt"), "[broken");
    EXPECT_FALSE(fs::exists(data_ / "bindings.json"));
    EXPECT_FALSE(fs::exists(data_ / "pellix.json"));
    EXPECT_FALSE(fs::exists(data_ / "corvane1.json"));
    EXPECT_EQ(read_json(data_ / "games.json"), json::parse(R"({"corvane_tracks": [3]})"));
}

TEST_F(DataStoreMigrationTest, GamesFileAndWingStyles) {
    write_text(data_ / "pellix.json",
               R"({"tracks": [1], "wing_style_p1": "Style3", "wing_style_p2": 7, "other": 1})");
    json doc = migrate_and_read(data_store_game);
    EXPECT_EQ(read_json(data_ / "games.json"),
              json::parse(R"({"pellix_tracks": [1], "wing_style_p1": "Style3", "wing_style_p2": 7})"));
    EXPECT_EQ(doc["wings"], json::parse(R"({"styles": [2, 0, 0, 0]})"));
    EXPECT_FALSE(fs::exists(data_ / "pellix.json"));
}

TEST_F(DataStoreMigrationTest, SoundSettings) {
    struct Case {
        const char* sound;
        const char* games;
        const char* expected;
    } cases[] = {
        {R"({"menu_music": "Shuffle"})", nullptr,
         R"({"menu_song_q4": true, "menu_song_j7": true, "menu_song_qx9": true, "menu_song_qx9dc": true})"},
        {R"({"menu_music": "Corvane1"})", nullptr,
         R"({"menu_song_q4": false, "menu_song_j7": true, "menu_song_qx9": false, "menu_song_qx9dc": false})"},
        {R"({"soundtrack_qx9": "Source"})", R"({"pellix_source": "N64"})",
         R"({"qx9_songs_n64": true, "qx9_songs_dc": false})"},
        {R"({"soundtrack_qx9": 5})", nullptr, R"({"qx9_songs_n64": false, "qx9_songs_dc": true})"},
    };
    for (const Case& c : cases) {
        fs::remove(data_ / "games.json");
        write_text(data_ / "sound.json", c.sound);
        if (c.games) write_text(data_ / "games.json", c.games);
        data_store_reset_for_tests();
        data_store_load_and_migrate();
        EXPECT_EQ(read_json(data_ / "sound.json"), json::parse(c.expected)) << c.sound;
    }
}

TEST_F(DataStoreMigrationTest, PellixMenusAndCheats) {
    write_text(data_ / "games.json", R"({"pellix_menus": true})");
    write_text(data_ / "cheats.json", R"({"cheat_resurrect_in_place": true, "cheat_levitation": true, "x": 1})");
    data_store_load_and_migrate();
    EXPECT_EQ(read_json(data_ / "games.json"),
              json::parse(R"({"pellix_menus": "Style", "pellix_menu_fonts": true, "pellix_menu_sounds": true,
                              "pellix_menu_background": true})"));
    EXPECT_EQ(read_json(data_ / "cheats.json"), json::parse(R"({"cheat_resurrect_in_place": "Levitation", "x": 1})"));
    EXPECT_NE(read_text(data_ / "cheats.json").find("\n    \""), std::string::npos);  // indent 4
}

TEST_F(DataStoreMigrationTest, GhostsMoveIntoSavesWithoutOverwriting) {
    write_text(data_ / "ghosts" / "a.ghost", "new-a");
    write_text(data_ / "ghosts" / "b.ghost", "b");
    write_text(data_ / "saves" / "ghosts" / "a.ghost", "kept-a");
    data_store_load_and_migrate();
    EXPECT_EQ(read_text(data_ / "saves" / "ghosts" / "a.ghost"), "kept-a");
    EXPECT_EQ(read_text(data_ / "saves" / "ghosts" / "b.ghost"), "b");
    EXPECT_TRUE(fs::exists(data_ / "ghosts" / "a.ghost"));  // not empty, so the old folder stays
    EXPECT_FALSE(fs::exists(data_ / "ghosts" / "b.ghost"));
}

} // namespace
} // namespace vessik
