#include "vessik/textures/game_natives.hpp"

#include <gtest/gtest.h>

#include "testsupport/native_bench.hpp"

namespace {

TEST(TextureNatives, FeatureOffTexturesLoadAsTheGameLoadsThem) {
    static const std::vector<testsupport::NativeEntry> table = {
#include "native_names.inc"
    };
    testsupport::check_natives(table, {}, {});
}

} // namespace
