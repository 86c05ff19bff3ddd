// The ghost library on a scratch folder: names, listing and slots, the cache, the writer, and
// ghosts that survive a process killed while saving.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <fstream>
#include <random>

#include "ghost_crash_record.hpp"
#include "ghost_fixture.hpp"
#include "testsupport/child_check.hpp"
#include "testsupport/child_process.hpp"
#include "testsupport/unprivileged.hpp"
#include "vessik/progress/ghost_library.hpp"

namespace vessik::ghost {
namespace {

namespace fs = std::filesystem;
using testing::golden_ghost;

Key key(int32_t track, bool backward, bool mirror, int32_t laps, std::string custom = {}) {
    return Key{track, uint8_t(backward), uint8_t(mirror), laps, std::move(custom)};
}

TEST(GhostNamesTest, BaseNamesAndPlayerParts) {
    struct Case {
        Key key;
        const char* name;
    };
    const Case cases[] = {
        {key(3, false, false, 3), "track03_forward_3lap"},
        {key(3, true, true, 3), "track03_backward_mirror_3lap"},
        {key(12, false, false, 1), "track12_forward_1lap"},
        {key(2, false, false, 2, "Lava Pit!"), "mod-Lava_Pit__forward_2lap"},
        {key(2, false, true, 2, "a-b.c"), "mod-a-b_c_forward_mirror_2lap"},
    };
    for (const Case& c : cases) EXPECT_EQ(file_name(c.key), c.name);

    // A long custom track is cut so that the longest ghost name of its race still fits.
    std::string base = file_name(key(2, true, true, 255, std::string(400, 'x')));
    EXPECT_TRUE(base.starts_with("mod-xxx"));
    EXPECT_TRUE(base.ends_with("_backward_mirror_255lap"));
    EXPECT_EQ((base + "_" + std::string(16, 'P') + "_4294967295.ghost").size(), 255u);

    EXPECT_EQ(file_player_name("jo bob"), "JO_BOB");
    EXPECT_EQ(file_player_name(""), "PLAYER");
    EXPECT_EQ(file_player_name("   "), "___");
    EXPECT_EQ(file_player_name("\xC3\xA9z9"), "__Z9");
}

class GhostLibraryTest : public testing::ScratchFolder {
protected:
    fs::path ghost_file(const std::string& name, float time, uint8_t car = 5, uint32_t ticks = 2) {
        Ghost g = golden_ghost();
        g.header.time = time;
        g.header.car = car;
        if (ticks == 0) {
            g.ticks.clear();
            g.patch_starts = {0};
            g.patches.clear();
        }
        fs::path path = root_ / name;
        EXPECT_TRUE(write_file(path, g)) << name;
        return path;
    }
    std::vector<std::string> listed(const Library& library) {
        std::vector<std::string> names;
        for (const ListEntry& e : library.list) names.push_back(e.path.filename().string());
        return names;
    }
};

TEST_F(GhostLibraryTest, TheListHoldsTheRacesPlayableGhostsFastestFirstAndTellsOfUnreadableOnesOnce) {
    fs::path fast = ghost_file("track03_forward_3lap_JO_2.ghost", 60.25f);
    ghost_file("track03_forward_3lap_JO_1.ghost", 61.5f);
    ghost_file("track03_forward_3lap_AL_1.ghost", 61.5f);
    ghost_file("track03_forward_3lap_JO_3.GHOST", 1.0f);
    ghost_file("track03_forward_30lap_JO_1.ghost", 1.0f);
    ghost_file("track03_backward_3lap_JO_1.ghost", 1.0f);
    ghost_file("track03_forward_3lap_JO_4.ghost", 1.0f, 5, 0);     // no ticks
    ghost_file("track03_forward_3lap_JO_5.ghost", 1.0f, 30);       // car not available
    ghost_file("track03_forward_3lap_JO_6.ghost", std::nanf(""));  // no time to sort by
    ghost_file("track03_forward_3lap_JO_7.ghost", INFINITY);
    fs::copy_file(fast, root_ / "track03_forward_3lap_JO_8.ghost.tmp");
    std::ofstream(root_ / "track03_forward_3lap_JO_9.ghost") << "not a ghost";
    fs::create_directory(root_ / "track03_forward_3lap_JO_10.ghost");

    Library library(root_);
    ::testing::internal::CaptureStdout();
    library.list_files(key(3, false, false, 3), true);
    library.list_files(key(3, false, false, 3), false);
    std::string said = ::testing::internal::GetCapturedStdout();

    std::vector<std::string> order = listed(library);
    ASSERT_EQ(order.size(), 3u);
    EXPECT_EQ(order[0], "track03_forward_3lap_JO_2.ghost");
    EXPECT_EQ(std::set<std::string>(order.begin() + 1, order.end()),
              (std::set<std::string>{"track03_forward_3lap_JO_1.ghost", "track03_forward_3lap_AL_1.ghost"}));
    EXPECT_EQ(library.slots[0], fast);
    EXPECT_TRUE(library.slots[1].empty() && library.slots[2].empty());
    EXPECT_EQ(library.listed_key, key(3, false, false, 3));
    // One line for each unreadable file, however often the folder is listed; the files stay.
    EXPECT_NE(said.find("[ghost] Skipped " + (root_ / "track03_forward_3lap_JO_9.ghost").string()), std::string::npos);
    EXPECT_NE(said.find("track03_forward_3lap_JO_10.ghost"), std::string::npos);
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 2) << said;
    EXPECT_TRUE(fs::exists(root_ / "track03_forward_3lap_JO_9.ghost"));
    EXPECT_EQ(library.gather_runs(key(3, false, false, 3)).count(root_ / "track03_forward_3lap_JO_6.ghost"), 0u)
        << "a ghost with no time to sort by is no pruning candidate either";
}

TEST_F(GhostLibraryTest, SlotsFollowTheListAndTheCacheKeepsGhostsWhoseFilesAreGone) {
    fs::path first = ghost_file("track03_forward_3lap_JO_1.ghost", 60.0f);
    fs::path second = ghost_file("track03_forward_3lap_JO_2.ghost", 61.0f);
    fs::path third = ghost_file("track03_forward_3lap_JO_3.ghost", 62.0f);
    Library library(root_);
    std::lock_guard lock(library.mutex());
    library.list_files(key(3, false, false, 3), true);
    library.slots[1] = second;
    library.slots[2] = third;
    library.menu_row = 2;

    // A cached ghost is listed with its cached header while its file is missing.
    Ghost cached = golden_ghost();
    cached.header.time = 59.0f;
    library.cache[third] = std::make_shared<const Ghost>(cached);
    fs::remove(second);
    fs::remove(third);
    library.list_files(key(3, false, false, 3), false);
    EXPECT_EQ(library.slots[0], first);
    EXPECT_TRUE(library.slots[1].empty()) << "its file is gone and it was never cached";
    EXPECT_EQ(library.slots[2], third);
    EXPECT_EQ(library.menu_row, 2) << "only a reset moves the menu row";
    ASSERT_EQ(library.list.size(), 2u);
    EXPECT_EQ(library.list[0].path, third);
    EXPECT_EQ(library.list[0].header.time, 59.0f);

    // Another race resets the slots.
    library.list_files(key(4, false, false, 3), true);
    EXPECT_TRUE(library.list.empty());
    EXPECT_EQ(library.slots, (std::array<fs::path, 3>{}));
    EXPECT_EQ(library.menu_row, 0);
}

TEST_F(GhostLibraryTest, SavedGhostsReachTheDiskAndAPrunedOneNeverComesBack) {
    Library library(root_ / "saves" / "ghosts");
    Ghost g = golden_ghost();
    fs::path kept = library.folder() / "track03_backward_3lap_JO_1.ghost";
    library.save(kept, std::make_shared<const Ghost>(g));
    for (int round = 0; round < 20; round++) {
        // Pruned at once, while its save is queued, being written or done: no file either way.
        fs::path pruned = library.folder() / ("track03_backward_3lap_JO_" + std::to_string(round + 2) + ".ghost");
        library.save(pruned, std::make_shared<const Ghost>(testing::crash_ghost(uint32_t(round))));
        if (round % 2 == 1) library.flush(std::chrono::milliseconds(round));
        library.remove(pruned);
        ASSERT_TRUE(library.flush(std::chrono::seconds(30)));
        EXPECT_FALSE(fs::exists(pruned)) << round;
        EXPECT_FALSE(fs::exists(pruned.string() + ".tmp")) << round;
        EXPECT_EQ(library.cache.count(pruned), 0u);
    }
    Ghost read;
    ASSERT_TRUE(read_file(kept, read));
    EXPECT_TRUE(read == g);
}

TEST_F(GhostLibraryTest, AGhostWhoseSaveFailsStaysListed) {
    fs::path locked = root_ / "locked";
    fs::create_directory(locked);
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    int status = testsupport::run_unprivileged([&] {
        Library library(locked);
        fs::path path = locked / "track03_backward_3lap_JO_1.ghost";
        std::lock_guard lock(library.mutex());
        library.save(path, std::make_shared<const Ghost>(golden_ghost()));
        CHILD_CHECK(library.flush(std::chrono::seconds(30)));
        CHILD_CHECK(!fs::exists(path));
        library.list_files(key(3, true, false, 3), true);
        CHILD_CHECK(library.list.size() == 1 && library.slots[0] == path);
    });
    EXPECT_EQ(status, 0);
}

// A process saving ghosts is killed at random moments: every ".ghost" left is whole and one that
// was written, the last one reported is in place, and a leftover ".tmp" is never listed.
TEST_F(GhostLibraryTest, GhostsSurviveAProcessKilledWhileSaving) {
    std::mt19937 random(11);
    for (int round = 0; round < 8; round++) {
        long last = testsupport::run_and_kill(VESSIK_GHOST_SAVE_HELPER, {root_.string()}, int(1 + random() % 8),
                                              std::chrono::microseconds(random() % 4000));
        ASSERT_GT(last, 0) << "the helper saved nothing";
        for (const auto& entry : fs::directory_iterator(root_)) {
            if (entry.path().extension() != ".ghost") continue;
            Ghost read;
            ASSERT_TRUE(read_file(entry.path(), read)) << entry.path() << " round " << round;
            uint32_t i = uint32_t(read.header.time);
            EXPECT_EQ(entry.path(), testing::crash_ghost_path(root_, i));
            EXPECT_TRUE(read == testing::crash_ghost(i)) << entry.path() << " round " << round;
        }
        Ghost last_saved;
        ASSERT_TRUE(read_file(testing::crash_ghost_path(root_, uint32_t(last)), last_saved));
        EXPECT_GE(last_saved.header.time, float(last));
        Library library(root_);
        library.list_files(key(3, false, false, 3), true);
        for (const ListEntry& e : library.list) EXPECT_EQ(e.path.extension(), ".ghost");
    }
}

} // namespace
} // namespace vessik::ghost
