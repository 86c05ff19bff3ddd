// The flow's declarations of the program's natives beside the program's own: a C function
// declared twice with different signatures does not compile, so a native whose form drifts
// fails here rather than at run time.
#include <gtest/gtest.h>

#include "audio/game_natives.hpp"
#include "gamecode/main_d/flow_natives.hpp"
#include "vessik/content/game_natives.hpp"
#include "vessik/game_natives.hpp"
#include "vessik/hud/game_natives.hpp"
#include "vessik/input/game_natives.hpp"
#include "vessik/online/game_natives.hpp"
#include "vessik/options/game_natives.hpp"
#include "vessik/progress/game_natives.hpp"
#include "vessik/race/game_natives.hpp"
#include "vessik/tracks/game_natives.hpp"

namespace {

TEST(FlowNatives, DeclarationsAgreeWithThePrograms) {
    // The namespaced natives are functions of the same type as the program declares them.
    void (*frame)(uint8_t*, ozarur::GameContext*) = vessik::online::frame;
    void (*coins)(uint8_t*, ozarur::GameContext*) = vessik::collectibles::coin_hook;
    EXPECT_NE(frame, nullptr);
    EXPECT_NE(coins, nullptr);
}

} // namespace
