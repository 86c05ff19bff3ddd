#include <gtest/gtest.h>

#include <map>
#include <string>

#include <xxhash.h>

#include "prism/interpreter/interpreter.hpp"
#include "prism/interpreter/rsp.hpp"
#include "prism/interpreter/state.hpp"
#include "prism/interpreter/ucode_database.hpp"
#include "support/game_memory_fixture.hpp"
#include "support/interpreter_harness.hpp"

namespace Prism {
namespace {

using testing::GameMemory;
using testing::syntheticRow;

constexpr uint32_t kText = 0x10000, kDataA = 0x20000, kDataB = 0x21000, kDataC = 0x22000;

struct Detection {
    GBI* gbi;
    std::string out, err;
};

Detection detect(const GBIDatabase& database, GBITable& table, GameMemory& memory, uint32_t text, uint32_t data) {
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    GBI* gbi = detectGBI(database, table, Rdram(memory.data(), memory.size()), text, data);
    return {gbi, ::testing::internal::GetCapturedStdout(), ::testing::internal::GetCapturedStderr()};
}

TEST(DetectionTest, VersionsSharingTheirTextAreToldApartByData) {
    GameMemory memory(0x40000);
    memory.pattern(kText, 0x200, 1);
    memory.pattern(kDataA, 0x100, 2);
    memory.pattern(kDataB, 0x100, 3);
    GBIDatabase database({
        syntheticRow(memory, "plain", GBIFamily::F3DEX2, {}, kText, 0x200, kDataA, 0x100),
        syntheticRow(memory, "no near clipping", GBIFamily::F3DEX2, {.noNearClipping = true}, kText, 0x200, kDataB,
                     0x100),
        syntheticRow(memory, "older", GBIFamily::F3DEX, {}, kText, 0x180, kDataA, 0x80),
    });
    ASSERT_EQ(database.textGroups().size(), 2u);
    EXPECT_LT(database.textGroups()[0].size, database.textGroups()[1].size);

    GBITable table;
    Detection b = detect(database, table, memory, kText, kDataB);
    ASSERT_NE(b.gbi, nullptr);
    EXPECT_EQ(b.gbi->family, GBIFamily::F3DEX2);
    EXPECT_TRUE(b.gbi->flags.noNearClipping);
    EXPECT_EQ(b.out, "");
    EXPECT_EQ(b.err, "");

    // The plain row of the same family clears the flag again on the same table entry.
    Detection a = detect(database, table, memory, kText, kDataA);
    EXPECT_EQ(a.gbi, b.gbi);
    EXPECT_FALSE(a.gbi->flags.noNearClipping);
}

TEST(DetectionTest, FailuresNameTheirCause) {
    GameMemory memory(0x40000);
    memory.pattern(kText, 0x200, 1);
    memory.pattern(kDataA, 0x100, 2);
    memory.pattern(kDataB, 0x100, 3);
    memory.pattern(kDataC, 0x800, 4);
    // The version string an F3DEX2 microcode carries in its data, and the size fields it holds.
    const char* name = "RSP Gfx ucode F3DEX       fifo 2.08  Yoshitaka Yasumoto 1999 Nintendo.\n";
    for (uint32_t i = 0; name[i] != 0; i++) {
        memory.byte(kDataC + 0x100 + i, uint8_t(name[i]));
    }
    memory.word(kDataC + 0x410, 0x1000);
    memory.half(kDataC + 0x414, 0x38F);
    memory.half(kDataC + 0x380, 0x420);
    GBIDatabase database({
        syntheticRow(memory, "one", GBIFamily::F3DEX2, {}, kText, 0x200, kDataA, 0x100),
        syntheticRow(memory, "other", GBIFamily::F3D, {}, kDataB, 0x100, kDataB, 0x100),
    });
    GBITable table;

    Detection noData = detect(database, table, memory, kText, kDataC);
    EXPECT_EQ(noData.gbi, nullptr);
    EXPECT_EQ(noData.err, "Unable to find a matching GBI in the current database. This game is not supported in "
                          "HLE.\nDetected name in data: RSP Gfx ucode F3DEX       fifo 2.08  Yoshitaka Yasumoto "
                          "1999 Nintendo.\nDetected text size is 0x1390\nEstimated data size is 0x420\n");

    // The text of one row with the data of another: both groups match, no row is shared.
    Detection apart = detect(database, table, memory, kText, kDataB);
    EXPECT_EQ(apart.gbi, nullptr);
    EXPECT_EQ(apart.err, "Unable to find a GBI that is shared between the text and data segment. Is the GBI "
                         "database configured incorrectly?\n");
}

TEST(DetectionTest, AGroupWithoutItsDigestPrintsItAndNeverMatches) {
    GameMemory memory(0x40000);
    memory.pattern(kText, 0x300, 1);
    memory.pattern(kDataA, 0x100, 2);
    GBIDescription known = syntheticRow(memory, "known", GBIFamily::F3D, {}, kText, 0x200, kDataA, 0x100);
    GBIDescription pending = known;
    pending.family = GBIFamily::F3DEX;
    pending.textSize = 0x300;
    pending.textHash = UnknownSegmentHash;
    GBIDatabase database({known, pending});
    GBITable table;
    Detection d = detect(database, table, memory, kText, kDataA);
    ASSERT_NE(d.gbi, nullptr);
    EXPECT_EQ(d.gbi->family, GBIFamily::F3D);
    char expected[64];
    std::snprintf(expected, sizeof expected, "HASH: 0x%016llXULL SIZE: 0x300\n",
                  (unsigned long long)XXH3_64bits(memory.data() + kText, 0x300));
    EXPECT_EQ(d.out, expected);
    // It prints again on every detection.
    EXPECT_EQ(detect(database, table, memory, kText, kDataA).out, expected);
}

TEST(DetectionTest, TheProgramDatabaseCarriesEveryVersionAndTheKnownDigests) {
    const GBIDatabase& database = builtinGBIDatabase();
    EXPECT_EQ(database.rows().size(), 110u);
    const std::map<std::string, std::pair<uint64_t, uint64_t>> known = {
        {"F3DEX 0.96", {0x2DAE911B08F94FCFull, 0x1D53DE103B933358ull}},
        {"F3DEX 1.00", {0x2DAE911B08F94FCFull, 0xCE617F2A645340F4ull}},
        {"F3DEX 1.23", {0xAC03DE5B7B1E710Full, 0x3828B4F75B0A0E6Aull}},
        {"F3DEX2.fifo 2.08", {0xCF55FAE288BFE48Dull, 0x3D4CAB9C82AD3772ull}},
        {"F3DEX2.NoN.fifo 2.08", {0x4C12DAE0534D7135ull, 0x3BE3FAD9073FEB78ull}},
        {"F3DZEX2.NoN.fifo 2.08J", {0x7502444D3DDBD4BFull, 0x6069A2803CB39E66ull}},
        {"S2DEX2.fifo 2.08", {0x9300F34F3B438634ull, 0x50EF0DFBD3A8CD0Full}},
    };
    size_t found = 0;
    for (const GBIDescription& row : database.rows()) {
        auto it = known.find(row.name);
        if (it == known.end()) {
            EXPECT_EQ(row.textHash, UnknownSegmentHash) << row.name;
            continue;
        }
        found++;
        EXPECT_EQ(row.textHash, it->second.first) << row.name;
        EXPECT_EQ(row.dataHash, it->second.second) << row.name;
    }
    EXPECT_EQ(found, known.size());
    for (const auto* groups : {&database.textGroups(), &database.dataGroups()}) {
        EXPECT_TRUE(std::is_sorted(groups->begin(), groups->end(),
                                   [](const auto& a, const auto& b) { return a.size < b.size; }));
    }
    // The two F3DEX versions share one text group and differ in their data.
    for (const GBISegmentHash& group : database.textGroups()) {
        if (group.hash == 0x2DAE911B08F94FCFull) {
            EXPECT_EQ(group.rows.size(), 2u);
        }
    }
}

TEST(DetectionTest, ATaskDetectsOnlyWhenItsAddressesChange) {
    testing::Harness h;
    ::testing::internal::CaptureStderr();
    h.beginTask(GBIFamily::F3DEX2);
    h.interpreter.loadUCode(0x1000, 0x2000, true); // nothing there: unknown
    h.interpreter.loadUCode(0x1000, 0x2000, true); // the same pair: no second detection
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(h.interpreter.currentGBI(), nullptr);
    size_t first = err.find("Unable to find a matching GBI");
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(err.find("Unable to find a matching GBI", first + 1), std::string::npos);

    // The F3DEX2 reset runs for every task: the clip ratios become 2, 2, -2, -2.
    h.beginTask(GBIFamily::F3DEX2);
    EXPECT_EQ(h.rsp().clipRatio[2], -2);
    EXPECT_EQ(h.rsp().cullBothMask, 0x600u);
    h.beginTask(GBIFamily::F3D);
    EXPECT_EQ(h.rsp().cullBothMask, 0x3000u);
    EXPECT_EQ(h.rsp().fogMul, 256.0f);
    EXPECT_EQ(h.rsp().lookAtX, (float3{0, 1, 0}));
}

} // namespace
} // namespace Prism
