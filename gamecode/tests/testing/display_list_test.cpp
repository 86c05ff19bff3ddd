// The test-only display-list decoder on hand-written lists.
#include <gtest/gtest.h>

#include "gamecode/testing/display_list.hpp"
#include "gamecode/testing/game_code_test.hpp"

using namespace gamecode::testing;

namespace {

class DisplayListTest : public GameCodeTest {};

TEST_F(DisplayListTest, DecodesCommandsWithTheirFields) {
    // A 256-colour palette load, a texture set-up, a triangle, a rectangle and the end.
    const uint32_t list = 0x80300000;
    mem.put_words(list, {
        0xFD100000, 0x80301000,  // palette image
        0xE8000000, 0x00000000,
        0xF5000100, 0x07000000,
        0xE6000000, 0x00000000,
        0xF0000000, 0x073FC000,  // 256 entries
        0xE7000000, 0x00000000,
        0xE3000A01, 0x00100000,  // cycle type
        0xE200001C, 0x00504240,  // render mode
        0xF5481000, 0x07098260,  // tile 7, CI 8-bit, line 8
        0xF3000000, 0x073FF100,  // 1024 texels
        0xF2000000, 0x0007C07C,
        0x01003006, 0x80302000,  // three vertices
        0x05000204, 0x00000000,
        0xE4280078, 0x00080010,  // texture rectangle
        0xE1000000, 0x00100020,
        0xF1000000, 0x04000400,
        0xFA000080, 0x11223344,
        0xDE000000, 0x06000040,
        0xDF000000, 0x00000000,
        0xE7000000, 0x00000000,  // past the end
    });
    std::vector<DlCommand> cmds = decode_list(rdram, list);
    std::vector<std::string> texts;
    for (const DlCommand& c : cmds) texts.push_back(c.text());
    EXPECT_EQ(texts, (std::vector<std::string>{
        "G_SETTIMG fmt=0 siz=2 width=1 address=0x80301000",
        "G_RDPTILESYNC",
        "G_SETTILE fmt=0 siz=0 line=0 tmem=256 tile=7 palette=0 cmt=0 maskt=0 shiftt=0 cms=0 masks=0 shifts=0",
        "G_RDPLOADSYNC",
        "G_LOADTLUT uls=0 ult=0 tile=7 lrs=1020 lrt=0 count=256",
        "G_RDPPIPESYNC",
        "G_SETOTHERMODE_H shift=20 length=2 data=1048576",
        "G_SETOTHERMODE_L shift=3 length=29 data=5259840",
        "G_SETTILE fmt=2 siz=1 line=8 tmem=0 tile=7 palette=0 cmt=2 maskt=6 shiftt=0 cms=2 masks=6 shifts=0",
        "G_LOADBLOCK uls=0 ult=0 tile=7 texels=1024 dxt=256",
        "G_SETTILESIZE uls=0 ult=0 tile=0 lrs=124 lrt=124",
        "G_VTX n=3 end=3 address=0x80302000 first=0",
        "G_TRI1 v0=0 v1=1 v2=2",
        "G_TEXRECT lrx=640 lry=120 tile=0 ulx=128 uly=16",
        "G_RDPHALF_1 data=1048608",
        "G_RDPHALF_2 data=67109888",
        "G_SETPRIMCOLOR minlevel=0 lodfrac=128 r=17 g=34 b=51 a=68",
        "G_DL branch=0 address=0x06000040",
        "G_ENDDL",
    }));
    EXPECT_EQ(cmds[11].target, 0x80302000u);
    EXPECT_EQ(cmds[11].target_size, 48u);
    EXPECT_EQ(cmds[12].field("v2"), 2u);
    EXPECT_EQ(cmds[0].address, list);
    EXPECT_EQ(cmds[18].address, list + 18 * 8);
    EXPECT_THROW(cmds[12].field("v3"), std::out_of_range);
    EXPECT_EQ(decode_range(rdram, list, list + 24).size(), 3u);
    EXPECT_EQ(decode_command(0x12345678, 0).text(), "G_UNKNOWN 12345678 00000000");
}

TEST_F(DisplayListTest, AddressCheckResolvesSegmentsAndFlagsStrayAddresses) {
    struct Case {
        const char* what;
        std::vector<std::pair<uint32_t, uint32_t>> words;
        size_t problems;
    };
    const Case cases[] = {
        {"direct and physical", {{0x01001002, 0x80302000}, {0xDE000000, 0x00302000}, {0xDF000000, 0}}, 0},
        {"segment set by the list", {{0xDB060018, 0x00200000}, {0xDE000000, 0x06000040}}, 0},
        {"segment without a base", {{0xDE000000, 0x06000040}}, 1},
        {"uncached alias", {{0xFD100000, 0xA0300000}}, 1},
        {"not an address", {{0xDA380003, 0x12345678}}, 1},
        {"vertices running past the end", {{0x01001002, 0x9FFFFFF8}}, 1},
        {"branch address ahead of a branch", {{0xE1000000, 0xA0000000}, {0x04000000, 0}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<DlCommand> list;
        for (size_t i = 0; i < c.words.size(); ++i) {
            std::optional<uint8_t> next;
            if (i + 1 < c.words.size()) next = uint8_t(c.words[i + 1].first >> 24);
            list.push_back(decode_command(c.words[i].first, c.words[i].second, 0x80300000 + 8 * uint32_t(i), next));
        }
        std::vector<std::string> problems = check_addresses(list);
        EXPECT_EQ(problems.size(), c.problems) << (problems.empty() ? "" : problems[0]);
    }
    // A segment the test sets, and a narrower range.
    DlAddressRules rules;
    rules.segments[4] = 0x80400000;
    rules.high = 0x80500000;
    EXPECT_TRUE(check_addresses({decode_command(0xDE000000, 0x040FFFF8)}, rules).empty());
    EXPECT_EQ(check_addresses({decode_command(0xDE000000, 0x04100000)}, rules).size(), 1u);
}

} // namespace
