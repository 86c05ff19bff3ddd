// Every start-up native that the translated game code calls is defined (some under the names
// they had before the game code named them).
#include <gtest/gtest.h>

#include "ozarur/replacements.hpp"
#include "testsupport/native_bench.hpp"
#include "vessik/game_natives.hpp"

namespace {

TEST(StartUpNatives, EveryListedNativeIsDefined) {
    static const std::vector<testsupport::NativeEntry> table = {
#include "native_names.inc"
    };
    for (const testsupport::NativeEntry& entry : table) {
        EXPECT_TRUE(entry.game != nullptr || entry.hook != nullptr) << entry.name;
    }
}

} // namespace
