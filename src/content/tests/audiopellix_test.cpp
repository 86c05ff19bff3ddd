// The sequel's audio engine as the program's sounds use it: where a sound is heard from, and when
// the game's sound state counts as stale.
#include "vessik/content/audiopellix.hpp"

#include <gtest/gtest.h>

#include <cstring>

#include "ozarur/game_memory.hpp"

namespace vessik::audiopellix {
namespace {

TEST(AudioPellixTest, SpatializeFadesPanAndFrontWithDistance) {
    // The listener at the origin faces +z with +y up, so +x is on the right.
    const float listener[3] = {0, 0, 0}, facing[3] = {0, 0, 1}, up[3] = {0, 1, 0};
    struct Case {
        float source[3];
        float range, near_gain, far_gain;
        Spatial want;
    };
    const Case cases[] = {
        {{0, 0, 0}, 400, 0.4f, 0, {0.4f, 0.6f, 0}},         // at the listener: the direction is +x
        {{200, 0, 0}, 400, 0.4f, 0, {0.2f, 0.8f, 0}},
        {{0, 0, -100}, 400, 0.4f, 0, {0.3f, 0, -0.7f}},     // behind
        {{-500, 0, 0}, 400, 0.4f, 0, {0, 0, 0}},            // out of range: silent, centred
        {{0, 0, 0}, 400, 2.0f, -1.0f, {1.0f, 0, 0}},        // gains held to 0..1
        {{1000, 0, 0}, 0, 0.5f, 0, {0.5f, 0.5f, 0}},        // no range: no fall
    };
    for (const Case& c : cases) {
        Spatial s = spatialize(c.source, listener, facing, up, c.range, c.near_gain, c.far_gain);
        EXPECT_NEAR(s.gain, c.want.gain, 1e-6) << c.source[0] << " " << c.source[2];
        EXPECT_NEAR(s.pan, c.want.pan, 1e-6) << c.source[0] << " " << c.source[2];
        EXPECT_NEAR(s.front, c.want.front, 1e-6) << c.source[0] << " " << c.source[2];
    }
}

TEST(AudioPellixTest, StaleAfterASecondOrATenthWhileTheGameHolds) {
    uint8_t* rdram = ozarur::reserve_game_memory();
    ASSERT_NE(rdram, nullptr);
    EXPECT_TRUE(stale(nullptr, 0, 1001));
    EXPECT_FALSE(stale(nullptr, 0, 1000));
    EXPECT_FALSE(stale(rdram, 0, 500));
    ozarur::game_byte(rdram, 0x8002305C) = 1;
    EXPECT_TRUE(stale(rdram, 0, 101));
    EXPECT_FALSE(stale(rdram, 0, 100));
    ozarur::release_game_memory(rdram);
}

} // namespace
} // namespace vessik::audiopellix
