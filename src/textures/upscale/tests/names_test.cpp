// "names.txt" byte for byte and as the reader takes it; key-named user files finding their
// names; the earlier layout moving into the dump tree. Each test works in its own data folder.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <zarnik/game_registry.hpp>

#include "testsupport/scratch_folder.hpp"
#include "vessik/upscale/folders.hpp"
#include "vessik/upscale/image.hpp"
#include "vessik/upscale/names.hpp"

namespace vessik::upscale {
namespace {

namespace fs = std::filesystem;

void put(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

std::string get(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The data folder is the one process-wide setting these functions read: set for the test,
// restored after it.
class DataFolder {
public:
    DataFolder() : previous_(zarnik::get_data_folder()) { zarnik::set_data_folder(scratch_.path()); }
    ~DataFolder() { zarnik::set_data_folder(previous_); }
    fs::path operator/(const std::string& name) const { return scratch_ / name; }

private:
    testsupport::ScratchFolder scratch_{"vessik_upscale"};
    fs::path previous_;
};

const std::string kHeader = "# <image path> <image key>. Written by Dump Textures, read by Install Upscaled.\n";

TEST(NamesTest, WritesTheFileByteForByte) {
    testsupport::ScratchFolder folder{"vessik_upscale"};
    write_names(folder.path(), {});
    EXPECT_EQ(get(folder / "names.txt"), kHeader);
    EXPECT_EQ(kHeader.size(), 80u);

    GameNames names;
    for (auto [path, key] : {std::pair<std::string, uint64_t>{"cars/A/B", 0x0123456789ABCDEFull},
                             {"cars/A", 0},
                             {"a/x", 1},
                             {"Z/y", 2}}) {
        names[path] = {path, key};
    }
    write_names(folder.path(), names);
    EXPECT_EQ(get(folder / "names.txt"), kHeader +
                                             "Z/y 0000000000000002\n"
                                             "a/x 0000000000000001\n"
                                             "cars/A 0000000000000000\n"
                                             "cars/A/B 0123456789abcdef\n");
    EXPECT_FALSE(fs::exists(folder / "names.txt.part"));
    write_names(folder / "missing", names); // creates no folder, reports nothing
    EXPECT_FALSE(fs::exists(folder / "missing"));
}

TEST(NamesTest, ReadsWhatTheRuleAccepts) {
    testsupport::ScratchFolder folder{"vessik_upscale"};
    put(folder / "names.txt", kHeader +
                                  "cars/PICKUP/TRK_D0_1 0123456789abcdef\r\n"
                                  "\n"
                                  "caps 0123456789ABCDEF trailing words\n"
                                  "short 0123456789abcde\n"
                                  "lonely\n"
                                  "# comment 0123456789abcdef\n"
                                  "  #not-a-comment 00000000000000ff\n"
                                  "long 0123456789abcdef0123\n"
                                  "with space/a b 0000000000000001\n"
                                  "/etc/passwd 0000000000000002\n"
                                  "../../escape 0000000000000003\n"
                                  "tracks/..\\..\\x 0000000000000004\n"
                                  "C:/x 0000000000000005\n"
                                  "dup 0000000000000006\n"
                                  "dup 0000000000000007");
    std::vector<NameEntry> entries = read_names(folder.path());
    std::vector<std::pair<std::string, uint64_t>> got;
    for (const NameEntry& e : entries) {
        got.emplace_back(e.path, e.key);
    }
    const std::vector<std::pair<std::string, uint64_t>> want = {
        {"cars/PICKUP/TRK_D0_1", 0x0123456789abcdefull},
        {"caps", 0x0123456789abcdefull},
        {"#not-a-comment", 0xff},
        {"long", 0x0123456789abcdefull},
        // A path with a space does not read back: its second word is no key.
        {"dup", 6},
        {"dup", 7},
    };
    EXPECT_EQ(got, want);
    EXPECT_TRUE(read_names(folder / "absent").empty());
    fs::create_directories(folder / "dir" / "names.txt");
    EXPECT_TRUE(read_names(folder / "dir").empty());
}

TEST(NamesTest, RelativeName) {
    EXPECT_EQ(relative_name("/base/cars/PICKUP/TRK_D0_1-upscaled.png", "/base"), "cars/PICKUP/TRK_D0_1-upscaled");
    EXPECT_EQ(relative_name("/base/tracks/ALCATRAZL3136.2.png", "/base"), "tracks/ALCATRAZL3136.2");
    EXPECT_EQ(relative_name("/base/cars\\PICKUP\\TRK.png", "/base"), "cars/PICKUP/TRK");
    EXPECT_EQ(relative_name("/other/x.png", "/base"), "../other/x");
    EXPECT_EQ(relative_name("x.png", "/base"), "");
}

TEST(NamesTest, KeyNamedFilesTakeTheirNames) {
    DataFolder data;
    const fs::path pack = user_texture_pack_folder();
    const uint64_t pickup = 0x0123456789abcdefull, shared = 0x1111111111111111ull;
    NamesMap names;
    names["vessik"]["cars/PICKUP/TRK_D0_1"] = {"cars/PICKUP/TRK_D0_1", pickup};
    names["vessik"]["v/shared"] = {"v/shared", shared};
    names["pellix"]["p/shared"] = {"p/shared", shared};
    names["pellix"]["p/only"] = {"p/only", 0x2222222222222222ull};

    put(pack / "vessik" / "0123456789abcdef-gigapixel-2x.png", "up");
    put(pack / "vessik" / "1111111111111111.png", "s1");
    put(pack / "corvane" / "1111111111111111.png", "s2");
    put(pack / "2222222222222222.png", "top");
    put(pack / "vessik" / "012345678.png", "short");
    put(pack / "vessik" / "sub" / "0123456789abcdef.png", "deep");
    put(pack / "vessik" / "cars" / "PICKUP" / "TRK_D0_1.png", "same");
    put(pack / "vessik" / "0123456789abcdef.png", "same");
    put(pack / "vessik" / "cars" / "PICKUP" / "TRK_D0_1.dds", "old");
    put(pack / "vessik" / "0123456789abcdef.dds", "new");
    for (const std::string& id : game_ids()) {
        adopt_key_named_files(id, names);
    }
    EXPECT_EQ(get(pack / "vessik" / "cars" / "PICKUP" / "TRK_D0_1-gigapixel-2x.png"), "up");
    EXPECT_EQ(get(pack / "vessik" / "v" / "shared.png"), "s1");   // its own game's name first
    EXPECT_EQ(get(pack / "pellix" / "p" / "shared.png"), "s2");   // else the first game by id
    EXPECT_EQ(get(pack / "pellix" / "p" / "only.png"), "top");    // out of the top folder
    EXPECT_FALSE(fs::exists(pack / "vessik" / "0123456789abcdef.png")); // same bytes: deleted
    EXPECT_EQ(get(pack / "vessik" / "0123456789abcdef.dds"), "new");    // other bytes: both stay
    EXPECT_EQ(get(pack / "vessik" / "cars" / "PICKUP" / "TRK_D0_1.dds"), "old");
    EXPECT_TRUE(fs::exists(pack / "vessik" / "012345678.png"));
    EXPECT_TRUE(fs::exists(pack / "vessik" / "sub" / "0123456789abcdef.png"));
}

TEST(FoldersTest, EarlierLayoutMovesIntoTheDumpTree) {
    DataFolder data;
    const fs::path old = data / "texture_upscale";
    put(old / "dump" / "vessik" / "a.png", "dumped");
    put(old / "originals" / "vessik" / "a.png", "duplicate");
    put(old / "originals" / "vessik" / "b.png", "original");
    put(textures_folder() / "vessik" / "c.png", "present");
    put(old / "upscaled" / "vessik" / "u.png", "mine-old");
    put(user_texture_pack_folder() / "vessik" / "u.png", "mine-new");
    put(old / "upscaled" / "vessik" / "v.png", "moved");
    put(old / "cache" / "hq2x" / "k.dds", "cached");
    put(old / "ui_textures.txt", "0000000000000001\n");
    put(old / "vessik_custom_textures.prz", "pack");
    put(old / "work" / "in" / "x.png", "scratch");
    fs::create_directories(generated_cache_folder() / "dreamcast");

    migrate_old_folder();
    EXPECT_EQ(get(textures_folder() / "vessik" / "a.png"), "dumped");
    EXPECT_EQ(get(textures_folder() / "vessik" / "b.png"), "original");
    EXPECT_EQ(get(textures_folder() / "vessik" / "c.png"), "present");
    EXPECT_EQ(get(user_texture_pack_folder() / "vessik" / "u.png"), "mine-new");
    EXPECT_EQ(get(user_texture_pack_folder() / "vessik" / "v.png"), "moved");
    EXPECT_EQ(get(generated_cache_folder() / "hq2x" / "k.dds"), "cached");
    EXPECT_EQ(get(asset_dump_folder() / "ui_textures.txt"), "0000000000000001\n");
    EXPECT_FALSE(fs::exists(generated_cache_folder() / "dreamcast"));
    // The user's own upscale whose place was taken stays, and with it the old folder.
    EXPECT_EQ(get(old / "upscaled" / "vessik" / "u.png"), "mine-old");
    EXPECT_FALSE(fs::exists(old / "dump"));
    EXPECT_FALSE(fs::exists(old / "work"));
    EXPECT_FALSE(fs::exists(old / "vessik_custom_textures.prz"));

    // A link in the old folder's place is not followed.
    fs::remove_all(old);
    put(data / "elsewhere" / "dump" / "vessik" / "z.png", "linked");
    fs::create_directory_symlink(data / "elsewhere", old);
    migrate_old_folder();
    EXPECT_TRUE(fs::exists(data / "elsewhere" / "dump" / "vessik" / "z.png"));
    EXPECT_FALSE(fs::exists(textures_folder() / "vessik" / "z.png"));
}

} // namespace
} // namespace vessik::upscale
