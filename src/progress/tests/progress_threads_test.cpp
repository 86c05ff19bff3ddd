// The Progress tab lists and counts while a game thread collects and saves: run under
// ThreadSanitizer by the test script.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "ozarur/game_memory.hpp"
#include "temp_data_folder.hpp"
#include "testsupport/native_bench.hpp"
#include "vessik/data_store.hpp"
#include "vessik/progress/collectible_hooks.hpp"
#include "vessik/progress/collectibles.hpp"
#include "vessik/progress/player_records.hpp"
#include "vessik/progress/unlocks.hpp"
#include "vessik/tracks/track_content.hpp"

namespace vessik::collectibles {
namespace {

TEST(ProgressThreadsTest, TheListingRunsWhileAGameThreadCollects) {
    testing_support::ScopedDataFolder folder;
    reset_for_tests();
    uint8_t* rdram = testsupport::bench_memory();
    std::memset(rdram, 0, testsupport::bench_memory_size);
    uint32_t record = progress::player_record_address(0);
    ozarur::copy_to_game(rdram, record + 2, "ANN", 4);
    ozarur::game_byte(rdram, record + 1) = 1;
    ozarur::game_word(rdram, 0x800C2164) = record;
    ozarur::game_byte(rdram, 0x8010C3F0) = 2;
    ozarur::game_half(rdram, 0x8010C3E2) = 1;

    std::atomic<bool> done{false};
    std::thread game([&] {
        ozarur::GameContext context{};
        for (int32_t track = 1; track <= 6; track++) {
            set_selected_track_game(track);
            for (uint32_t bit = 0; bit < 16; bit++) {
                ozarur::set_gpr32(context, ozarur::reg::a0, bit);
                ozarur::set_gpr32(context, ozarur::reg::a1, 0);
                collect_hook(rdram, &context);
                coin_hook(rdram, &context);
            }
        }
        done = true;
    });
    int32_t points = 0;
    while (!done) {
        for (const Progress& progress : list_progress()) {
            points = std::max(points, points_found(progress));
            (void)owned_unlocks(progress);
        }
    }
    game.join();
    set_selected_track_game(0);
    EXPECT_LE(points, 6 * 24);
    for (const Progress& progress : list_progress()) {
        if (progress.key == "ANN") {
            EXPECT_EQ(points_found(progress), 6 * 24);
        }
    }
    EXPECT_TRUE(data_store_flush());
    reset_for_tests();
}

} // namespace
} // namespace vessik::collectibles
