#include "vessik/content/ps1_game.hpp"

#include "disc_fixtures.hpp"

#include <gtest/gtest.h>

namespace vessik::corvane_ps1 {
namespace {

using content::testing::bytes_of;
using content::testing::Iso;

void put32(std::vector<uint8_t>& b, std::size_t at, uint32_t v) {
    if (b.size() < at + 4) b.resize(at + 4, 0);
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}

// A PS-X EXE of the given text words.
std::vector<uint8_t> exe_file(const std::vector<uint32_t>& words, uint32_t load = Exe::load_address) {
    std::vector<uint8_t> f = bytes_of("PS-X EXE");
    f.resize(2048, 0);
    put32(f, 24, load);
    put32(f, 28, uint32_t(words.size() * 4));
    for (uint32_t w : words) put32(f, f.size(), w);
    return f;
}

// A disc holding the given root files and subfolder files.
std::vector<uint8_t> disc_with(const std::vector<std::string>& names, const std::vector<uint8_t>& exe) {
    Iso iso;
    std::map<std::string, std::vector<Iso::Record>> folders;
    std::vector<Iso::Record> root;
    for (const std::string& name : names) {
        const std::vector<uint8_t> bytes = name == "EXE/DRAVEX.EXE" ? exe : bytes_of(name);
        const uint32_t lba = iso.add_file(bytes);
        const std::size_t slash = name.find('/');
        if (slash == std::string::npos) root.push_back({name + ";1", lba, uint32_t(bytes.size()), false});
        else folders[name.substr(0, slash)].push_back({name.substr(slash + 1) + ";1", lba, uint32_t(bytes.size()), false});
    }
    for (const auto& [folder, records] : folders) root.push_back({folder, iso.add_directory(records), 2048, true});
    const uint32_t root_lba = iso.add_directory(root);
    iso.set_root(root_lba, 2048);
    return iso.bytes();
}

using Ps1GameTest = content::testing::ScratchTest;

TEST_F(Ps1GameTest, TheDiscNeedsAllFourFiles) {
    const std::vector<std::string> all = {"QZVR_318.62", "EXE/DRAVEX.EXE", "T4ROAD/T4ROAD2.DAT", "COLLDAT4/COLLMAP.DAT"};
    EXPECT_TRUE(is_corvane_disc(save("game.iso", disc_with(all, exe_file({0})))));
    for (std::size_t missing = 0; missing < all.size(); ++missing) {
        std::vector<std::string> names = all;
        names.erase(names.begin() + std::ptrdiff_t(missing));
        EXPECT_FALSE(is_corvane_disc(save("game.iso", disc_with(names, exe_file({0}))))) << all[missing];
    }
    EXPECT_FALSE(is_corvane_disc(save("other.iso", disc_with({"SLUS_000.01", "MAIN.EXE"}, {}))));
    EXPECT_FALSE(is_corvane_disc(dir_ / "gone.iso"));
}

TEST_F(Ps1GameTest, ExecutablesAreCheckedBeforeTheyAreTaken) {
    const uint32_t jal_to_start = (3u << 26) | 16384;  // jal 0x80010000
    const uint32_t jump = (2u << 26) | 0x4100;          // j: not a call
    const uint32_t jal_far = (3u << 26) | (0x80012000u >> 2 & 0x03FFFFFF);
    const std::vector<uint32_t> words = {jal_to_start, jump, 0, jal_far, 0, 0};
    std::vector<uint8_t> good = exe_file(words);
    std::vector<uint8_t> wrong_magic = good;
    wrong_magic[3] = 'Y';
    std::vector<uint8_t> text_past_end = good;
    put32(text_past_end, 28, 25);
    std::vector<uint8_t> short_file = good;
    short_file.resize(2047);
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
        bool ok;
    };
    const std::vector<Case> cases = {{"good", good, true},
                                     {"2047 bytes", short_file, false},
                                     {"another magic", wrong_magic, false},
                                     {"another load address", exe_file(words, 0x80020000), false},
                                     {"text past the end", text_past_end, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clear();
        const auto path = save("game.iso", disc_with({"EXE/DRAVEX.EXE"}, c.file));
        Disc disc;
        std::string error;
        ASSERT_TRUE(disc.open(path, error)) << error;
        Exe exe;
        exe.text = {9};
        EXPECT_EQ(read_exe(exe, disc), c.ok);
        if (!c.ok) {
            EXPECT_EQ(exe.text, std::vector<uint8_t>{9}); // left as it was
            continue;
        }
        EXPECT_EQ(exe.text.size(), 24u);
        EXPECT_EQ(exe.call_targets, (std::set<uint32_t>{0x80010000u, 0x80012000u}));
        EXPECT_EQ(exe.function_end(0x80000000u), 0x80010000u);
        EXPECT_EQ(exe.function_end(0x80010000u), 0x80012000u);
        EXPECT_EQ(exe.function_end(0x80012000u), 0x80010018u); // the end of the text
    }
}

// A PSV file: the 72-byte header, the vertex table at 72, then the polygon records.
struct Psv {
    std::vector<uint8_t> bytes = std::vector<uint8_t>(72, 0);
    Psv& vertices(const std::vector<uint32_t>& raw) {
        put32(bytes, 56, uint32_t(raw.size() / 3));
        put32(bytes, 64, uint32_t(bytes.size()));
        for (uint32_t v : raw) put32(bytes, bytes.size(), v);
        put32(bytes, 68, uint32_t(bytes.size()));
        return *this;
    }
    Psv& polygon(uint32_t head, const std::vector<uint32_t>& indices, uint32_t tail) {
        put32(bytes, 60, le(60) + 1);
        put32(bytes, bytes.size(), head);
        put32(bytes, bytes.size(), uint32_t(indices.size()));
        for (uint32_t i : indices) put32(bytes, bytes.size(), i);
        for (uint32_t i = 0; i < indices.size(); ++i) {
            put32(bytes, bytes.size(), (i + 1) << 16 | 0x8000); // u = i + 1.5
            put32(bytes, bytes.size(), 0xFFFF0000u);             // v = -1: its half reads 65535
        }
        put32(bytes, bytes.size(), tail);
        for (uint32_t i = 0; i < indices.size(); ++i) put32(bytes, bytes.size(), 0xEEEEEEEE);
        return *this;
    }
    uint32_t le(std::size_t at) const { return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | uint32_t(bytes[at + 3]) << 24; }
};

TEST(PsvModel, RecordsAreWalkedByTheirCornerCount) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool ok;
        std::size_t vertices, polygons;
    };
    const std::vector<uint32_t> two = {0x00018000, 0xFFFF0000, 0, 0, 0, 0x10000};
    std::vector<uint8_t> vertex_table_past_end = Psv().vertices(two).bytes;
    vertex_table_past_end.pop_back();
    std::vector<uint8_t> cut_record = Psv().vertices(two).polygon(1, {0, 1, 0}, 2).bytes;
    cut_record.pop_back();
    const std::vector<Case> cases = {
        {"header only", Psv().bytes, true, 0, 0},
        {"71 bytes", std::vector<uint8_t>(71, 0), false, 0, 0},
        {"quad then triangle", Psv().vertices(two).polygon(7, {0, 1, 1, 0}, 8).polygon(9, {1, 0, 1}, 10).bytes, true, 2, 2},
        {"vertex table past the end", vertex_table_past_end, false, 0, 0},
        {"five corners", Psv().vertices(two).polygon(7, {0, 1, 1, 0}, 8).polygon(1, {0, 0, 0, 0, 0}, 2).bytes, false, 2, 1},
        {"index equal to the count", Psv().vertices(two).polygon(7, {0, 1, 1, 0}, 8).polygon(1, {0, 2, 0}, 2).bytes, false, 2, 1},
        {"record cut short", cut_record, false, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<PsvVertex> vertices(1);
        std::vector<PsvPolygon> polygons(1);
        EXPECT_EQ(read_psv_model(c.bytes, vertices, polygons), c.ok);
        EXPECT_EQ(vertices.size(), 1 + c.vertices); // appended after what was there
        EXPECT_EQ(polygons.size(), 1 + c.polygons);
    }

    std::vector<PsvVertex> vertices;
    std::vector<PsvPolygon> polygons;
    ASSERT_TRUE(read_psv_model(cases[2].bytes, vertices, polygons));
    EXPECT_EQ(vertices[0].x, 1.5);
    EXPECT_EQ(vertices[0].y, -1.0);
    EXPECT_EQ(vertices[1].z, 1.0);
    ASSERT_EQ(polygons.size(), 2u);
    EXPECT_EQ(polygons[0].indices, (std::vector<uint32_t>{0, 1, 1, 0}));
    EXPECT_EQ(polygons[0].tail, 8u);
    // The triangle starts 76 bytes after the quad.
    EXPECT_EQ(polygons[1].head, 9u);
    EXPECT_EQ(polygons[1].tail, 10u);
    EXPECT_EQ(polygons[1].uvs, (std::vector<std::pair<double, double>>{{1, 65535}, {2, 65535}, {3, 65535}}));
}

} // namespace
} // namespace vessik::corvane_ps1
