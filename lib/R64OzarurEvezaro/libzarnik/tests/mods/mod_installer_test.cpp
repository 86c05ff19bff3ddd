// Installing dropped files on real zips in a temporary mods folder: what start accepts and
// reports, where finish puts things, and that cancel and failed moves lose nothing.
#include "zarnik/mods/mod_installer.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include "zip_fixture.hpp"

namespace zarnikui {
namespace {

namespace fs = std::filesystem;
namespace test = zarnik::mods::test;
using Strings = std::vector<std::string>;

const std::string manifest = R"({"id": "cool_mod", "display_name": "Cool Mod", "version": "1.2.3", "game_id": "vessik"})";

class ModInstallerTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = test::fresh_test_folder("vessik_modinstall");
        mods = dir / "mods";
        drops = dir / "drops";
        fs::create_directories(mods);
        fs::create_directories(drops);
    }
    void TearDown() override { fs::remove_all(dir); }

    // A zip's bytes, to be dropped or to sit inside another zip.
    std::string zip_bytes(const test::Files& files) {
        fs::path scratch = dir / "scratch.zip";
        EXPECT_TRUE(test::write_zip(scratch, files));
        std::string bytes = test::read_file(scratch);
        fs::remove(scratch);
        return bytes;
    }
    fs::path drop_zip(const std::string& name, const test::Files& files) {
        EXPECT_TRUE(test::write_zip(drops / name, files));
        return drops / name;
    }
    // Every file under the mods folder, relative, sorted.
    Strings mods_files() {
        Strings names;
        for (const auto& entry : fs::recursive_directory_iterator(mods)) {
            if (!entry.is_directory()) names.push_back(fs::relative(entry.path(), mods).string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path dir, mods, drops;
};

TEST_F(ModInstallerTest, StartReportsEachProblemAndLeavesNothingOfIt) {
    struct Case {
        const char* name;
        std::function<std::vector<fs::path>()> drop;
        Strings messages;
        Strings ids;
        Strings pending;  // files in the mods folder after start
    };
    const std::string dll_message =
        "The provided mod(s) must be installed without extracting the ZIP file(s). Please install the mod ZIP "
        "file(s) directly.";
    const Case cases[] = {
        {"nothing dropped", [] { return std::vector<fs::path>{}; }, {}, {}, {}},
        {"a library beside a mod stops everything",
         [&] { return std::vector{drop_zip("a.nzm", {{"mod.json", manifest}}), drops / "b.dll"}; }, {dll_message}, {}, {}},
        {"a folder", [&] { fs::create_directories(drops / "folder"); return std::vector{drops / "folder"}; },
         {"folder is not a valid zip or mod."}, {}, {}},
        {"a corrupt zip", [&] { test::write_file(drops / "bad.zip", "PK\3\4 not really"); return std::vector{drops / "bad.zip"}; },
         {"bad.zip is not a valid zip or mod."}, {}, {}},
        {"a packed mod whose manifest has another case",
         [&] { return std::vector{drop_zip("x.nzm", {{"Mod.json", manifest}})}; },
         {(dir / "drops" / "x.nzm").string() + " is not a mod."}, {}, {}},
        {"a packed mod whose manifest is refused",
         [&] { return std::vector{drop_zip("x.nzm", {{"mod.json", R"({"description": 5})"}})}; },
         {(dir / "drops" / "x.nzm").string() + " is not a mod."}, {}, {}},
        {"an upper-case extension is a plain zip",
         [&] { return std::vector{drop_zip("x.NZM", {{"mod.json", manifest}})}; }, {"No mods found in x.NZM."}, {}, {}},
        {"a zip of only a library", [&] { return std::vector{drop_zip("z.zip", {{"lib.so", "ELF"}})}; },
         {"No mods found in z.zip."}, {}, {}},
        {"entries that would leave the mods folder",
         [&] { return std::vector{drop_zip("z.zip", {{"../x.nzm", zip_bytes({{"mod.json", manifest}})},
                                                     {"/tmp/y.nzm", zip_bytes({{"mod.json", manifest}})}})}; },
         {"No mods found in z.zip."}, {}, {}},
        {"an entry in a folder the mods folder lacks",
         [&] { return std::vector{drop_zip("z.zip", {{"sub/x.nzm", zip_bytes({{"mod.json", manifest}})}})}; },
         {"Unable to write to mod directory."}, {}, {}},
        {"an entry that is no zip", [&] { return std::vector{drop_zip("z.zip", {{"bad.nzm", "nonsense"}})}; },
         {"Invalid mod (bad.nzm) in z.zip."}, {}, {}},
        {"a packed mod and a texture pack",
         [&] {
             return std::vector{drop_zip("x.nzm", {{"mod.json", manifest}}), drop_zip("pack.prz", {{"Prism.JSON", "{}"}})};
         },
         {}, {"cool_mod", "pack"}, {"pack.prz.new", "x.nzm.new"}},
    };
    for (const Case& c : cases) {
        fs::remove_all(drops);
        fs::create_directories(drops);
        ModInstallResult result;
        result.error_messages = {"left over"};
        start_mod_install(c.drop(), mods, result);
        EXPECT_EQ(result.error_messages, c.messages) << c.name;
        Strings ids;
        for (const ModInstallation& installation : result.installations) ids.push_back(installation.mod_id);
        EXPECT_EQ(ids, c.ids) << c.name;
        EXPECT_EQ(mods_files(), c.pending) << c.name;
        Strings messages{"left over"};
        cancel_mod_install(result, messages);
        EXPECT_TRUE(messages.empty()) << c.name;
        EXPECT_TRUE(mods_files().empty()) << c.name;
    }
    EXPECT_FALSE(fs::exists(dir / "x.nzm.new"));
    EXPECT_FALSE(fs::exists("/tmp/y.nzm.new"));
}

TEST_F(ModInstallerTest, IdentityAndVersionOfWhatIsFound) {
    ModInstallResult result;
    start_mod_install({drop_zip("pack.prz", {{"Prism.JSON", "{}"}}),
                       drop_zip("z.zip", {{"inner.prz", zip_bytes({{"prism.json", "{}"}})},
                                          {"noid.nzm", zip_bytes({{"mod.json", R"({"version": "2.0.0"})"}})}})},
                      mods, result);
    ASSERT_TRUE(result.error_messages.empty());
    ASSERT_EQ(result.installations.size(), 3u);
    const ModInstallation& pack = result.installations[0];
    EXPECT_EQ(pack.mod_id, "pack");
    EXPECT_EQ(pack.display_name, "pack");
    EXPECT_EQ(pack.version, (zarnik::Version{0, 0, 0, ""}));
    EXPECT_EQ(pack.target_path, mods / "pack.prz");
    EXPECT_EQ(result.installations[1].version, (zarnik::Version{-1, -1, -1, ""}));
    EXPECT_EQ(result.installations[2].mod_id, "noid");
    EXPECT_EQ(result.installations[2].display_name, "noid");
    EXPECT_EQ(result.installations[2].version, (zarnik::Version{2, 0, 0, ""}));
}

TEST_F(ModInstallerTest, ModsAndTheirLibraryFromOneZipGoInPlaceInOrder) {
    const std::string one = zip_bytes({{"mod.json", R"({"id": "one"})"}});
    const std::string two = zip_bytes({{"mod.json", R"({"id": "two"})"}});
    test::write_file(mods / "lib.so", "old library");
    ModInstallResult result;
    start_mod_install({drop_zip("download.zip", {{"readme.txt", "hi"}, {"one.nzm", one}, {"two.nzm", two}, {"lib.so", "ELF"}})},
                      mods, result);
    ASSERT_TRUE(result.error_messages.empty());
    ASSERT_EQ(result.installations.size(), 2u);
    EXPECT_EQ(result.installations[0].extra_files, std::vector<fs::path>{mods / "lib.so"});
    EXPECT_TRUE(result.installations[0].needs_overwrite_confirmation);  // the library stands there
    EXPECT_TRUE(result.installations[1].extra_files.empty());
    EXPECT_FALSE(result.installations[1].needs_overwrite_confirmation);
    EXPECT_EQ(mods_files(), (Strings{"lib.so", "lib.so.new", "one.nzm.new", "two.nzm.new"}));

    Strings messages{"left over"};
    finish_mod_install(result, messages);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(mods_files(), (Strings{"lib.so", "one.nzm", "two.nzm"}));
    EXPECT_EQ(test::read_file(mods / "one.nzm"), one);
    EXPECT_EQ(test::read_file(mods / "lib.so"), "ELF");
}

TEST_F(ModInstallerTest, ReplacingKeepsTheOldFileUntilTheNewOneStands) {
    const std::string old_mod = zip_bytes({{"mod.json", R"({"id": "x", "version": "1.0.0"})"}});
    const std::string new_mod = zip_bytes({{"mod.json", R"({"id": "x", "version": "2.0.0"})"}});
    test::write_file(mods / "x.nzm", old_mod);
    test::write_file(drops / "x.nzm", new_mod);

    // Cancel: the pending file goes, the installed one is untouched.
    ModInstallResult result;
    Strings messages;
    start_mod_install({drops / "x.nzm"}, mods, result);
    ASSERT_EQ(result.installations.size(), 1u);
    EXPECT_TRUE(result.installations[0].needs_overwrite_confirmation);
    cancel_mod_install(result, messages);
    EXPECT_EQ(mods_files(), Strings{"x.nzm"});
    EXPECT_EQ(test::read_file(mods / "x.nzm"), old_mod);

    // A move that fails (something that is no file stands in the pending file's place): the old
    // mod stays, one message names it.
    start_mod_install({drops / "x.nzm"}, mods, result);
    fs::remove(mods / "x.nzm.new");
    fs::create_directories(mods / "x.nzm.new" / "in_the_way");
    finish_mod_install(result, messages);
    EXPECT_EQ(messages, Strings{"Unable to rename x.nzm."});
    EXPECT_EQ(test::read_file(mods / "x.nzm"), old_mod);
    EXPECT_FALSE(fs::exists(mods / "x.nzm.old"));
    fs::remove_all(mods / "x.nzm.new");

    // Finish: the new file in place, neither the pending file nor the backup left.
    start_mod_install({drops / "x.nzm"}, mods, result);
    finish_mod_install(result, messages);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(mods_files(), Strings{"x.nzm"});
    EXPECT_EQ(test::read_file(mods / "x.nzm"), new_mod);
}

} // namespace
} // namespace zarnikui
