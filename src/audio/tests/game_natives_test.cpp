#include "audio/game_natives.hpp"

#include <gtest/gtest.h>

#include <cstring>

#include "testsupport/native_bench.hpp"

namespace {

const std::vector<testsupport::NativeEntry> audio_natives = {
#include "native_names.inc"
};

TEST(AudioNatives, FeatureOffTheGamesOwnSoundsPlay) {
    testsupport::check_natives(audio_natives, {}, {"announcer_cue_hook"});
    uint8_t* rdram = testsupport::bench_memory();
    ozarur::GameContext context = testsupport::patterned_context();
    ozarur::GameContext before = context;
    for (int32_t cue : {0, 1, 2, 3}) announcer_cue_hook(rdram, &context, cue);
    EXPECT_EQ(std::memcmp(&before, &context, sizeof context), 0);
}

} // namespace
