#include "vessik/options/game_natives.hpp"

#include <gtest/gtest.h>

#include "testsupport/native_bench.hpp"

namespace {

const std::vector<testsupport::NativeEntry> option_natives = {
#include "native_names.inc"
};

TEST(OptionNatives, FeatureOffTheGamesOwnRulesStand) {
    testsupport::check_natives(option_natives, {},
                               {"vessik::cheats::no_damage_rule", "vessik::cheats::resurrect_in_place"});
    uint8_t* rdram = testsupport::bench_memory();
    for (uint32_t car : {0x800F5470u, 0x800F5470u + 2076 * 7, 0x800F5470u + 1, 0u}) {
        EXPECT_EQ(vessik::cheats::no_damage_rule(rdram, car), -1) << car;
    }
    EXPECT_EQ(vessik::cheats::resurrect_in_place.resurrect.byte_address, 0x8010C210u);
    EXPECT_EQ(vessik::cheats::resurrect_in_place.levitation.byte_address, 0x8010C254u);
}

} // namespace
