#include "vessik/launcher.hpp"

#include <gtest/gtest.h>

namespace vessik {
namespace {

TEST(LauncherTest, ProgressNeverGoesBackNorPastItsTarget) {
    float m = 0.0f;
    float previous = 0.0f;
    // While the prewarm works the bar follows its progress slowly.
    for (float target : {0.1f, 0.1f, 0.3f, 0.2f, 0.5f}) {
        for (int i = 0; i < 5; ++i) {
            m = advance_progress(m, target, false);
            EXPECT_GE(m, previous);
            EXPECT_LE(m, std::max(target, previous));
            previous = m;
        }
    }
    // Finished: steps of at least 0.03 up to exactly 1.
    int frames = 0;
    while (m < 1.0f) {
        float next = advance_progress(m, 1.0f, true);
        EXPECT_GE(next - m, std::min(0.03f, 1.0f - m) - 1e-6f);
        m = next;
        ASSERT_LT(++frames, 100);
    }
    EXPECT_EQ(m, 1.0f);
    EXPECT_EQ(advance_progress(1.0f, 1.0f, true), 1.0f);
    EXPECT_FLOAT_EQ(advance_progress(0.0f, 0.01f, false), 0.004f);
}

} // namespace
} // namespace vessik

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "ozarur/runtime_state.hpp"
#include "zarnik/game_registry.hpp"
#include "zarnik/game_start.hpp"
#include "testsupport/child_check.hpp"

namespace vessik {
namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> small_rom() {
    std::vector<uint8_t> rom(0x2000, 0x11);
    rom[0] = 0x80; rom[1] = 0x37; rom[2] = 0x12; rom[3] = 0x40;
    return rom;
}

// Frames until the phase changes (the prewarm finishes on a thread of its own).
LauncherPhase run_frames(int max_frames) {
    LauncherPhase start = launcher_phase();
    for (int i = 0; i < max_frames && launcher_phase() == start; ++i) {
        launcher_update();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return launcher_phase();
}

[[noreturn]] void launcher_flow() {
    alarm(20);
    fs::path folder = fs::temp_directory_path() / ("vessik_launcher_" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    zarnik::set_data_folder(folder);
    static zarnik::GameEntry game;
    game.rom_digest = zarnik::rom_digest(small_rom());
    game.internal_name = "LAUNCHER";
    game.display_name = "Launcher test";
    game.game_id = "vessik.launcher-test";
    game.entry_address = int32_t(0x80000400);
    zarnik::register_game(game);
    reset_launcher_for_tests(&game);

    // No ROM: the launcher waits and requests nothing.
    CHILD_CHECK(run_frames(20) == LauncherPhase::waiting_for_rom);
    CHILD_CHECK(ozarur::game_status() == ozarur::GameStatus::waiting);

    // A ROM stored into the data folder is noticed, and the game starts by itself once the
    // prewarm has finished and the bar is full.
    CHILD_CHECK(zarnik::write_file_bytes(zarnik::stored_rom_path(game), small_rom()));
    CHILD_CHECK(run_frames(20) == LauncherPhase::preparing);
    CHILD_CHECK(run_frames(2000) == LauncherPhase::start_requested);
    CHILD_CHECK(ozarur::game_status() == ozarur::GameStatus::start_requested);
    CHILD_CHECK(ozarur::get_chosen_game_id() == game.game_id);

    // The start failed with the ROM in place (a mod-loading error): the launcher comes back and
    // waits for the user instead of starting again on its own.
    ozarur::reset_start_request();
    CHILD_CHECK(run_frames(5) == LauncherPhase::start_failed);
    CHILD_CHECK(run_frames(20) == LauncherPhase::start_failed);
    CHILD_CHECK(ozarur::game_status() == ozarur::GameStatus::waiting);
    launcher_request_start();
    CHILD_CHECK(launcher_phase() == LauncherPhase::start_requested);
    CHILD_CHECK(ozarur::game_status() == ozarur::GameStatus::start_requested);

    // A start asked for through the launcher's entry is followed too: failing again brings the
    // launcher back again.
    ozarur::reset_start_request();
    CHILD_CHECK(run_frames(5) == LauncherPhase::start_failed);
    zarnik::request_game_start(game.game_id, "");
    CHILD_CHECK(run_frames(5) == LauncherPhase::start_requested);
    ozarur::reset_start_request();
    CHILD_CHECK(run_frames(5) == LauncherPhase::start_failed);
    zarnik::request_game_start(game.game_id, "");
    CHILD_CHECK(run_frames(5) == LauncherPhase::start_requested);

    // The start failed because the stored ROM went bad: the launcher asks for a ROM again.
    CHILD_CHECK(zarnik::write_file_bytes(zarnik::stored_rom_path(game), std::vector<uint8_t>(0x2000, 0x22)));
    ozarur::reset_start_request();
    CHILD_CHECK(run_frames(5) == LauncherPhase::waiting_for_rom);
    CHILD_CHECK(run_frames(20) == LauncherPhase::waiting_for_rom);
    fs::remove_all(folder);
    std::_Exit(0);
}

TEST(LauncherTest, StartsByItselfAndComesBackAfterAFailedStart) {
    EXPECT_EXIT(launcher_flow(), ::testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace vessik
