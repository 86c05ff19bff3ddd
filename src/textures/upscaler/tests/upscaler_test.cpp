// The Upscaler made at start-up, its cache folders and the generation check of its status text.
#include <gtest/gtest.h>

#include "vessik/upscale/folders.hpp"
#include "vessik/upscale/upscaler.hpp"

namespace vessik::upscale {
namespace {

TEST(UpscalerTest, ExistsBeforeAnyOptionAndStartsIdle) {
    Upscaler& u = upscaler_instance();
    EXPECT_EQ(&u, &upscaler_instance());
    EXPECT_EQ(custom_pack_name(), "vessik_custom_textures");
    std::lock_guard lock(u.mutex);
    EXPECT_FALSE(u.ready || u.installing || u.dumping || u.upscale_interface);
    EXPECT_EQ(u.method, kMethodOff);
    EXPECT_FALSE(u.worker.joinable());
}

TEST(UpscalerTest, CacheFilesHaveAFolderPerMethodAndCommand) {
    Upscaler u; // a private one, so the shared command hash is left alone
    const auto cache = generated_cache_folder();
    u.command_hash = 0xABCDEF0123456789ull;
    struct Case {
        uint32_t method;
        std::filesystem::path folder;
    };
    for (const Case& c : {Case{kMethodHq2x, cache / "hq2x"}, Case{kMethodHq4x, cache / "hq4x"},
                          Case{kMethodCustom, cache / "custom" / "abcdef0123456789"}, Case{kMethodOff, cache},
                          Case{9, cache}}) {
        SCOPED_TRACE(c.method);
        EXPECT_EQ(u.method_folder(c.method), c.folder);
        EXPECT_EQ(u.cache_file(c.method, 0x2a), c.folder / "000000000000002a.dds");
    }
    // Another command text has its own folder, so upscales of the earlier one stay for its return.
    u.command_hash = 1;
    EXPECT_EQ(u.method_folder(kMethodCustom), cache / "custom" / "0000000000000001");
}

TEST(UpscalerTest, StatusOfAnOlderPassIsDropped) {
    Upscaler u;
    u.generation = 3;
    u.set_status_text(3, "The upscaler made no images (exit code 2)");
    EXPECT_EQ(u.status_text, "The upscaler made no images (exit code 2)");
    u.generation = 4;
    u.set_status_text(3, "Some upscales didn't match: HQ2x used for those");
    EXPECT_EQ(u.status_text, "The upscaler made no images (exit code 2)");
}

} // namespace
} // namespace vessik::upscale
