#include "vessik/host_callbacks.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

#include "ozarur/game_memory.hpp"
#include "ozarur/records.hpp"
#include "rsp/aspMain.hpp"
#include "vessik/cars/game_natives.hpp"

namespace vessik {
namespace {

TEST(HostCallbacksTest, BuiltInGame) {
    auto table = builtin_game_table();
    ASSERT_EQ(table.size(), 1u);
    const zarnik::GameEntry& game = table.front();
    EXPECT_EQ(game.game_id, "vessik.n64.us");
    EXPECT_EQ(game.mod_game_id, "vessik");
    EXPECT_EQ(game.internal_name, "VESSIK");
    EXPECT_EQ(game.display_name.size(), 26u);
    EXPECT_EQ(uint64_t(game.entry_address), 0xFFFFFFFF80000400ull);
    EXPECT_NE(game.entry_function, nullptr);
    EXPECT_EQ(game.save_type, zarnik::SaveType::none);
    EXPECT_EQ(game.launcher_thumbnail, (std::array<uint8_t, 16>{}));
    EXPECT_EQ(game.launcher_flag, 1);
    EXPECT_EQ(game.reserved_value, 0u);
    EXPECT_EQ(game.reserved_flag, 0);
    EXPECT_EQ(game.thread_start_callback, nullptr);
    EXPECT_EQ(game.pre_entry_callback, game_start_natives_reset);
}

// A start on fresh game memory: records the natives made in the old memory are gone.
TEST(HostCallbacksTest, TheGameStartMakesTheNativesForgetTheOldGameMemory) {
    uint8_t* rdram = ozarur::reserve_game_memory();
    ASSERT_NE(rdram, nullptr);
    EXPECT_EQ(cars::local_record_index(rdram, 0x8004B220), 0u);
    EXPECT_EQ(cars::local_record_index(rdram, 0x8004B8E0), 1u);
    builtin_game_table().front().pre_entry_callback(rdram, nullptr);
    EXPECT_EQ(cars::local_record_index(rdram, 0x8004B8E0), 0u);
    cars::reset_local_records();
    ozarur::release_game_memory(rdram);
}

TEST(HostCallbacksTest, RspTasksByType) {
    ozarur::OSTask task{};
    task.type = 2;
    EXPECT_EQ(get_rsp_microcode_host(&task), &aspMain);
    for (uint32_t type : {1u, 4u}) {
        task.type = type;
        testing::internal::CaptureStderr();
        EXPECT_EQ(get_rsp_microcode_host(&task), nullptr);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "Unknown task: " + std::to_string(type) + "\n");
    }
}

TEST(HostCallbacksTest, GameThreadNames) {
    uint8_t* rdram = ozarur::reserve_game_memory();
    ASSERT_NE(rdram, nullptr);
    set_host_rdram(rdram);
    ozarur::game_word(rdram, 0x80100000 + ozarur::thread_record::id) = 3;
    ozarur::game_word(rdram, 0x80100100 + ozarur::thread_record::id) = uint32_t(-1);
    EXPECT_EQ(game_thread_name_host(0x80100000), "[Game] 3");
    EXPECT_EQ(game_thread_name_host(0x80100100), "[Game] -1");
    set_host_rdram(nullptr);
    ozarur::release_game_memory(rdram);
}

} // namespace
} // namespace vessik

#include <thread>

#include "zarnikui/message_box.hpp"

namespace vessik {
namespace {

std::atomic<int> g_boxes{0};

TEST(HostCallbacksTest, AnErrorBoxIsClosedBeforeTheRaisingThreadGoesOn) {
    // A fatal error raised on a game thread ends the program right after this call returns, so
    // the box must have been shown and closed by then.
    zarnikui::set_message_box_handler([](const std::string& title, const std::string& text) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (title == "Vessik: Zarniked" && text == "Something broke") g_boxes++;
    });
    testing::internal::CaptureStdout();
    std::thread game_thread([] { host_message_box("Something broke"); EXPECT_EQ(g_boxes.load(), 1); });
    game_thread.join();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[ERROR] Something broke\n");
    zarnikui::set_message_box_handler(nullptr);
}

} // namespace
} // namespace vessik
