#include "audio/game_natives.hpp"

#include <gtest/gtest.h>

#include <cstring>

#include "audio/announcer.hpp"
#include "audio/engine_hooks.hpp"
#include "sound_state.hpp"
#include "testsupport/native_bench.hpp"

namespace {

const std::vector<testsupport::NativeEntry> audio_natives = {
#include "native_names.inc"
};

void reset() {
    vessik::audio::test::reset_sound_state();
    vessik::audio::engine_hook_state().reset();
    vessik::audio::announcer_state().reset();
    vessik::audio::sweep_state() = {};
}

// On game memory and registers that match none of their cases (no slot 0 or 1, no player 0 or
// 1, no cue, no mark) the natives change nothing.
TEST(AudioNatives, UntouchedStateOutsideTheirCases) {
    reset();
    testsupport::check_natives(audio_natives, {}, {"announcer_cue_hook"});
    uint8_t* rdram = testsupport::bench_memory();
    ozarur::GameContext context = testsupport::patterned_context();
    ozarur::GameContext before = context;
    testing::internal::CaptureStderr();
    for (int32_t cue : {0, 1, 2, 3}) announcer_cue_hook(rdram, &context, cue);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::memcmp(&before, &context, sizeof context), 0);
    reset();
}

} // namespace
