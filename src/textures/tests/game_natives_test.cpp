#include "vessik/textures/game_natives.hpp"

#include <gtest/gtest.h>

#include "testsupport/native_bench.hpp"

namespace {

TEST(TextureNatives, FeatureOffTexturesLoadAsTheGameLoadsThem) {
    static const std::vector<testsupport::NativeEntry> table = {
#define NATIVE(name) testsupport::native_entry(#name, &name),
#include "native_names.inc"
#undef NATIVE
    };
    testsupport::check_natives(table, {}, {});
}

} // namespace
