// The launcher as the frame shows it: its default menu with and without a stored ROM, the ROM
// import through the file picker with the message of every result, the game start, and the
// game-mode menu and assign-players modal.
#include "zarnikui/launcher/launcher.hpp"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <fstream>

#include "../frame/frame_fixture.hpp"
#include "zarnik/mod_wrappers.hpp"
#include "zarnik/mods/mod_context.hpp"
#include "zarnikui/elements/button.hpp"
#include "zarnikui/elements/game_option.hpp"
#include "zarnikui/elements/label.hpp"
#include "zarnikui/elements/player_card.hpp"
#include "zarnikui/files/file_picker.hpp"
#include "zarnikui/launcher/assign_players_modal.hpp"
#include "zarnikui/launcher/game_mode_menu.hpp"

namespace zarnikui::test {
namespace {

namespace fs = std::filesystem;

// A cartridge image of the test game: the big-endian magic and the internal name.
std::vector<uint8_t> cartridge(const std::string& name) {
    std::vector<uint8_t> rom(0x1000, 0);
    rom[0] = 0x80;
    rom[1] = 0x37;
    rom[2] = 0x12;
    rom[3] = 0x40;
    std::copy(name.begin(), name.end(), rom.begin() + zarnik::rom_internal_name_offset);
    return rom;
}

zarnik::GameEntry test_game() {
    zarnik::GameEntry game;
    game.rom_digest = zarnik::rom_digest(cartridge("VESSIK"));
    game.internal_name = "VESSIK";
    game.display_name = "Vessik";
    game.game_id = "vessik.test";
    game.mod_game_id = "vessik";
    return game;
}

void write_file(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

fs::path g_pick;
PickerOutcome pick(uint64_t, bool, std::vector<fs::path>& paths, uint32_t&) {
    if (g_pick.empty()) return PickerOutcome::Cancelled;
    paths = {g_pick};
    return PickerOutcome::Picked;
}

class LauncherTest : public UiFrameTest {
protected:
    void before_set_up() override {
        zarnik::register_game(test_game());
        set_launcher_games({test_game()});
        if (stored_rom) {
            write_file(folder / "rom.z64", cartridge("VESSIK"));
            ASSERT_EQ(zarnik::import_rom(folder / "rom.z64", "vessik.test"), zarnik::RomImportResult::success);
            zarnik::check_stored_roms();
        }
        set_picker_implementations_for_tests(pick, pick);
        g_pick.clear();
    }
    void TearDown() override {
        set_picker_implementations_for_tests(nullptr, nullptr);
        UiFrameTest::TearDown();
    }
    GameOptionsMenu* menu() { return get_launcher_menu()->get_game_options_menu(); }
    std::vector<std::string> labels() {
        std::vector<std::string> out;
        for (GameOption* option : menu()->get_options()) out.push_back(option->get_title());
        return out;
    }
    void key(SDL_Keycode key) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = key;
        e.key.keysym.scancode = key == SDLK_ESCAPE ? SDL_SCANCODE_ESCAPE : SDL_SCANCODE_UNKNOWN;
        queue_sdl_event(e);
        frame();
    }
    // Return on the focused entry; a picker it opens has answered and its result was handled.
    void press() {
        key(SDLK_RETURN);
        ASSERT_TRUE(wait_for_file_pickers_for_tests());
        frame();
    }
    bool stored_rom = false;
};

TEST_F(LauncherTest, DefaultMenuWithoutAStoredRom) {
    frame();
    ASSERT_TRUE(is_context_shown(get_launcher_context()));
    EXPECT_EQ(labels(), (std::vector<std::string>{"Load ROM", "Controls", "Settings", "Mods", "Exit"}));
    get_launcher_context().open();
    EXPECT_EQ(get_launcher_context().get_focused_element(), menu()->get_start_option());
    get_launcher_context().close();
    key(SDLK_UP);
    get_launcher_context().open();
    EXPECT_EQ(get_launcher_context().get_focused_element(), menu()->get_options().back()) << "up from the first wraps";
    get_launcher_context().close();
}

class StoredRomLauncherTest : public LauncherTest {
protected:
    StoredRomLauncherTest() { stored_rom = true; }
};

TEST_F(StoredRomLauncherTest, DefaultMenuWithAStoredRomStartsTheGame) {
    frame();
    EXPECT_EQ(labels(), (std::vector<std::string>{"Start Game", "Controls", "Settings", "Mods", "Exit"}));
    press();
    EXPECT_TRUE(ozarur::is_game_started());
    EXPECT_EQ(ozarur::get_game_mode_id(), "");
    EXPECT_FALSE(is_any_context_shown());
}

TEST_F(LauncherTest, ImportResultsAndTheirMessages) {
    EXPECT_EQ(rom_import_message(0), "");
    EXPECT_EQ(rom_import_message(4), "This game isn't supported yet.");
    EXPECT_EQ(rom_import_message(6), "An unknown error has occurred.");
    EXPECT_EQ(rom_import_message(8), "");
    frame();
    struct Case {
        std::function<fs::path()> file;
        std::string message;
    };
    const Case cases[] = {
        {[] { return fs::path(); }, ""},  // cancelled: nothing
        {[&] { return folder / "missing.z64"; }, "Failed to open ROM file."},
        {[&] { write_file(folder / "junk.bin", {1, 2, 3, 4, 5, 6, 7, 8}); return folder / "junk.bin"; },
         "This is not a valid ROM file."},
        {[&] { write_file(folder / "other.z64", cartridge("OTHER")); return folder / "other.z64"; },
         "This ROM is not the correct game."},
        {[&] {
             auto rom = cartridge("VESSIK");
             rom[0x800] = 1;
             write_file(folder / "pal.z64", rom);
             return folder / "pal.z64";
         },
         "This ROM is the correct game, but the wrong version.\nThis project requires the NTSC-U N64 version of the game."},
        {[&] {
             write_file(folder / "good.z64", cartridge("VESSIK"));
             fs::create_directories(folder / "vessik.test.z64" / "in the way");
             return folder / "good.z64";
         },
         "The ROM couldn't be saved in the data folder."},
    };
    for (const Case& c : cases) {
        g_pick = c.file();
        press();
        std::vector<std::string> expected;
        if (!c.message.empty()) expected.push_back(c.message);
        EXPECT_EQ(ShownBoxes::wait_for(expected.size()), expected) << g_pick;
        EXPECT_EQ(labels().front(), "Load ROM");
        EXPECT_FALSE(menu()->is_rom_valid());
    }
    fs::remove_all(folder / "vessik.test.z64");
    g_pick = folder / "good.z64";
    press();
    EXPECT_TRUE(ShownBoxes::take().empty());
    EXPECT_EQ(labels().front(), "Start Game");
    EXPECT_FALSE(ozarur::is_game_started());
    press();
    EXPECT_TRUE(ozarur::is_game_started()) << "the next press starts the game";
}

TEST_F(LauncherTest, ExitEntryEndsTheProgramAndTitleGoesOnce) {
    frame();
    for (int i = 0; i < 4; ++i) key(SDLK_DOWN);
    key(SDLK_RETURN);
    EXPECT_TRUE(ozarur::exit_requested());
    get_launcher_context().open();
    get_launcher_menu()->remove_title();
    EXPECT_EQ(get_launcher_menu()->get_title(), nullptr);
    get_launcher_menu()->remove_title();
    get_launcher_context().close();
}

// ---- The game-mode menu ----

class GameModeMenuTest : public StoredRomLauncherTest {
protected:
    void before_set_up() override {
        StoredRomLauncherTest::before_set_up();
        zarnik::init_mod_folders();
        add_mod("track_mode", R"({"id": "track_mode", "display_name": "Track Mode", "version": "1.0.0",
                                  "game_id": "vessik", "custom_gamemode": true})");
        add_mod("plain", R"({"id": "plain", "display_name": "Plain", "version": "1.0.0", "game_id": "vessik"})");
        testing::internal::CaptureStdout();
        zarnik::open_mods();
        testing::internal::GetCapturedStdout();
    }
    void TearDown() override {
        {
            std::lock_guard lock(zarnik::mods::mod_context_mutex());
            zarnik::mods::mod_context().clear_loaded_mods();
        }
        zarnik::close_mods();
        zarnik::flush_mod_list();
        LauncherTest::TearDown();
    }
    void add_mod(const std::string& name, const std::string& manifest) {
        fs::create_directories(folder / "mods" / name);
        std::ofstream(folder / "mods" / name / "mod.json") << manifest;
    }
    std::vector<std::string> entries() {
        std::vector<std::string> out;
        for (GameModeOption* o : get_launcher_menu()->get_game_mode_menu()->get_options()) {
            out.push_back(o->get_mode_id().empty() ? "(game)" : o->get_mode_id());
        }
        return out;
    }
};

TEST_F(GameModeMenuTest, StartWithACustomModeOpensTheMenuWhichStartsTheChosenMode) {
    frame();
    press();
    ASSERT_NE(get_launcher_menu()->get_game_mode_menu(), nullptr);
    EXPECT_FALSE(ozarur::is_game_started());
    frame();
    EXPECT_EQ(entries(), (std::vector<std::string>{"(game)", "track_mode"}));
    get_launcher_context().open();
    EXPECT_EQ(get_launcher_context().get_focused_element(), get_launcher_menu()->get_game_mode_menu()->get_options()[0]);
    get_launcher_context().close();

    key(SDLK_ESCAPE);  // the toggle action goes back
    get_launcher_context().open();
    EXPECT_EQ(get_launcher_context().get_focused_element(), menu()->get_start_option());
    get_launcher_context().close();

    press();  // open again: the list is rebuilt
    frame();
    EXPECT_EQ(entries().size(), 2u);
    key(SDLK_DOWN);
    key(SDLK_RETURN);
    EXPECT_TRUE(ozarur::is_game_started());
    EXPECT_EQ(ozarur::get_game_mode_id(), "track_mode");
    EXPECT_FALSE(is_any_context_shown());
}

// ---- The assign-players modal ----

class AssignPlayersTest : public UiFrameTest {
protected:
    void TearDown() override {
        zarnik::input::set_single_player_mode(false);
        UiFrameTest::TearDown();
    }
    AssignPlayersModal& modal() { return *get_assign_players_modal(); }
    Element* focused() {
        get_assign_players_context().open();
        Element* e = get_assign_players_context().get_focused_element();
        get_assign_players_context().close();
        return e;
    }
    static std::vector<int> row_sizes(Element* area) {
        std::vector<int> out;
        for (Element* row : area->get_children()) out.push_back(int(row->get_children().size()));
        return out;
    }
};

TEST_F(AssignPlayersTest, CollectingShowsRetryAndConfirmDisabledUntilEveryPlayerPressed) {
    start_player_assignment();
    open_assign_players_modal();
    frame();
    EXPECT_TRUE(is_context_shown(get_assign_players_context()));
    EXPECT_EQ(modal().get_cards().size(), 4u);
    EXPECT_EQ(row_sizes(modal().get_card_area()), std::vector<int>{4});
    EXPECT_FALSE(modal().get_confirm_button()->is_enabled());
    EXPECT_FALSE(modal().get_retry_button()->is_enabled());
    EXPECT_EQ(focused(), modal().get_focus_catcher());
    SDL_Event back{};
    back.type = SDL_KEYDOWN;
    back.key.keysym.sym = SDLK_F15;
    queue_sdl_event(back);
    frame();
    EXPECT_TRUE(is_player_assignment_active()) << "menu actions do nothing while presses are collected";
    close_assign_players_modal();
    EXPECT_FALSE(is_context_shown(get_assign_players_context()));
    EXPECT_FALSE(modal().is_open());
}

TEST_F(AssignPlayersTest, WithoutACollectionKeepIsShownAndReassignStartsOne) {
    zarnik::input::set_single_player_mode(true);
    open_assign_players_modal();
    frame();
    EXPECT_EQ(modal().get_cards().size(), 1u);
    EXPECT_FALSE(modal().get_keep_button()->is_enabled()) << "no committed assignment covers the player";
    EXPECT_EQ(focused(), modal().get_retry_button());
    EXPECT_EQ(static_cast<Button*>(modal().get_retry_button())->get_label()->get_base()->GetInnerText(), "Reassign");
    get_assign_players_context().open();
    modal().restart_collection();
    get_assign_players_context().close();
    frame();
    EXPECT_TRUE(is_player_assignment_active());
    EXPECT_FALSE(modal().get_retry_button()->is_enabled());
    EXPECT_EQ(static_cast<Button*>(modal().get_retry_button())->get_label()->get_base()->GetInnerText(), "Retry");
    close_assign_players_modal();
}

} // namespace
} // namespace zarnikui::test
