// A process killed in the middle of writing the Controller Pak file or the mod list loses
// nothing it had written.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <random>

#include "testsupport/child_process.hpp"
#include "zarnik/mods/mod_list.hpp"
#include "zarnik/pak_image.hpp"
#include "zarnik/safe_file.hpp"

namespace zarnik {
namespace {

namespace fs = std::filesystem;

class CrashTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("vessik_crash_" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    long kill_helper(const char* mode, std::mt19937& random) {
        return testsupport::run_and_kill(LIBZARNIK_CRASH_HELPER, {mode, dir.string()}, int(1 + random() % 20),
                                             std::chrono::microseconds(random() % 3000));
    }
    // The mod list as the last killed writer left it ("0" as game mode when it holds none).
    struct ModList {
        bool read = false;
        std::string mode = "0";
        std::unordered_set<std::string> enabled;
        std::vector<std::string> order;
    };
    ModList read_mod_list() {
        ModList list;
        list.read = mods::read_mod_list_config(dir / "mods.json", list.mode, list.enabled, list.order);
        return list;
    }
    fs::path dir;
};

TEST_F(CrashTest, KilledPakWriterLosesNothingWrittenBefore) {
    std::mt19937 random(11);
    fs::path path = dir / "saves" / "game.mpk";
    for (int round = 0; round < 6; round++) {
        long last = kill_helper("pak", random);
        ASSERT_GE(last, 0);
        FixedFileRead file = read_fixed_size_file(path, pak_image_size, "Controller Pak file");
        ASSERT_TRUE(file.source == FixedFileSource::file || file.source == FixedFileSource::backup)
            << "round " << round;
        PakImage image{};
        std::copy(file.bytes.begin(), file.bytes.end(), image.begin());
        PakImage checked = image;
        EXPECT_FALSE(pak_check_page_chains(checked, [] { return 0u; })) << "round " << round;
        if (last == 0) continue;
        ASSERT_TRUE(pak_note_in_use(image, 0));
        uint32_t page = pak_note_first_page(image, 0);
        auto word_at = [&](uint32_t file_offset) {
            std::vector<uint8_t> pages;
            pak_follow_chain(image, 0, {}, pages);
            uint32_t at = pages[file_offset / 256] * 256 + file_offset % 256;
            return uint32_t(image[at] << 24 | image[at + 1] << 16 | image[at + 2] << 8 | image[at + 3]);
        };
        EXPECT_EQ(page, 5u);
        EXPECT_GE(long(word_at(0)), last) << "round " << round;
        EXPECT_EQ(word_at(0), word_at(4092)) << "round " << round;
    }
}

TEST_F(CrashTest, KilledModListWriterLosesNothingWrittenBefore) {
    std::mt19937 random(13);
    for (int round = 0; round < 6; round++) {
        long last = kill_helper("modlist", random);
        ASSERT_GE(last, 0);
        ModList list = read_mod_list();
        if (last == 0 && !list.read) continue;
        ASSERT_TRUE(list.read) << "round " << round;
        EXPECT_GE(std::stol(list.mode), last) << "round " << round;
        EXPECT_EQ(list.order.size(), 2000u);
        EXPECT_EQ(list.enabled.size(), 2u);
    }
}

TEST_F(CrashTest, KilledRegistryLeavesTheOldOrTheNewModList) {
    for (const char* id : {"a", "b"}) {
        fs::create_directories(dir / "mods" / id);
        std::ofstream(dir / "mods" / id / "mod.json") << R"({"id": ")" << id << R"("})";
    }
    std::mt19937 random(17);
    for (int round = 0; round < 6; round++) {
        long last = kill_helper("registry", random);
        ASSERT_GE(last, 0);
        ModList list = read_mod_list();
        if (last == 0 && !list.read) continue;
        ASSERT_TRUE(list.read) << "round " << round;
        long written = std::stol(list.mode);
        EXPECT_GE(written, last) << "round " << round;
        EXPECT_EQ(list.enabled.contains("a"), written % 2 == 0) << "round " << round;
        EXPECT_EQ(list.order.size(), 2u);
    }
}

} // namespace
} // namespace zarnik
