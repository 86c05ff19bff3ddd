#include "vessik/content/dc_import.hpp"

#include "dc_fixtures.hpp"

#include <testsupport/child_process.hpp>

#include <gtest/gtest.h>

#include <random>

namespace vessik::rompellix::dc {
namespace {

using DcImportKillTest = content::testing::ScratchTest;

std::vector<uint8_t> file_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST_F(DcImportKillTest, AKilledImportLeavesTheOldOrTheNewPackWhole) {
    testing::DcDisc disc = testing::sample_dc_disc(testing::synthetic_executable());
    disc.root["LARGE.BIN"] = std::vector<uint8_t>(6u << 20, 0x5A); // long enough to be killed inside
    const auto picked = testing::write_dc_form(dir_, "iso", disc);
    ImportControl control;
    control.check = &testing::synthetic_check();
    ASSERT_EQ(import_disc(picked, dir_ / "new.pak", control), import_done);
    const std::vector<uint8_t> fresh = file_bytes(dir_ / "new.pak");
    const std::vector<uint8_t> old = content::testing::bytes_of("old pack");

    std::mt19937 random(::testing::UnitTest::GetInstance()->random_seed());
    int saw_old = 0, saw_new = 0;
    for (int round = 0; round < 12; ++round) {
        save("pellix_dc.pak", old);
        const long done = testsupport::run_and_kill(VESSIK_DC_IMPORT_HELPER, {picked.string(), (dir_ / "pellix_dc.pak").string()},
                                                    int(random() % 2), std::chrono::microseconds(random() % 40000));
        ASSERT_GE(done, 0);
        const std::vector<uint8_t> now = file_bytes(dir_ / "pellix_dc.pak");
        ASSERT_TRUE(now == old || now == fresh) << "round " << round << ", " << now.size() << " bytes";
        (now == old ? saw_old : saw_new)++;
        if (done > 0) EXPECT_TRUE(now == fresh);
    }
    // Not every kill may land inside an import; the check above holds for each one that does.
    RecordProperty("old", saw_old);
    RecordProperty("new", saw_new);
}

} // namespace
} // namespace vessik::rompellix::dc
