#include "zarnik/mod_wrappers.hpp"

#include <gtest/gtest.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

#include "zarnik/game_registry.hpp"
#include "mods/symbol_file.hpp"
#include "zarnik/mods/mod_list.hpp"

namespace zarnik {
namespace {

namespace fs = std::filesystem;

class ModWrappersTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("vessik_mods_" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        set_data_folder(dir);
        init_mod_folders();
    }
    void TearDown() override {
        {
            std::lock_guard lock(mods::mod_context_mutex());
            mods::mod_context().clear_loaded_mods();
        }
        close_mods();
        flush_mod_list();  // nothing is written into the folder while it goes
        fs::remove_all(dir);
    }
    void add_mod(const std::string& folder, const std::string& manifest) {
        fs::create_directories(dir / "mods" / folder);
        std::ofstream(dir / "mods" / folder / "mod.json") << manifest;
    }
    std::string open_and_capture() {
        testing::internal::CaptureStdout();
        open_mods();
        return testing::internal::GetCapturedStdout();
    }
    fs::path dir;
};

TEST_F(ModWrappersTest, FoldersAreCreated) {
    EXPECT_TRUE(fs::is_directory(dir / "mods"));
    EXPECT_TRUE(fs::is_directory(dir / "mod_config"));
    EXPECT_EQ(get_mods_folder(), dir / "mods");
}

TEST_F(ModWrappersTest, EmptyFolderOpensNothingQuietly) {
    EXPECT_EQ(open_and_capture(), "");
    EXPECT_EQ(mod_index_by_id("anything"), -1);
}

TEST_F(ModWrappersTest, BrokenModIsReportedAndOthersOpen) {
    add_mod("good", R"({"id": "good", "display_name": "Good Mod", "version": "1.2.3"})");
    fs::create_directories(dir / "mods" / "empty");
    std::string out = open_and_capture();
    EXPECT_NE(out.find("Error opening mod " + (dir / "mods" / "empty").string() +
                       ": Mod is missing a mod.json ()\n"),
              std::string::npos)
        << out;
    auto [found, index] = find_mod("good");
    ASSERT_TRUE(found);
    EXPECT_EQ(mod_name_by_index(index), "Good Mod");
    EXPECT_EQ(get_mod_version_by_index(index), (Version{1, 2, 3, ""}));
    EXPECT_EQ(mod_path_by_index(index), dir / "mods" / "good");
    EXPECT_EQ(mod_id_for_file(dir / "mods" / "good"), "good");
}

TEST_F(ModWrappersTest, ModListIsAppliedAndSaved) {
    add_mod("a", R"({"id": "a"})");
    add_mod("b", R"({"id": "b", "enabled_by_default": false})");
    add_mod("c", R"({"id": "c"})");
    ASSERT_TRUE(mods::write_mod_list_config(dir / "mods.json", "race", {"b"}, {"b", "a"}));
    open_and_capture();
    // c is new: first, enabled by default; a is listed but not enabled; b is enabled by the file.
    EXPECT_TRUE(mod_is_enabled("c"));
    EXPECT_FALSE(mod_is_enabled("a"));
    EXPECT_TRUE(mod_is_enabled("b"));
    EXPECT_EQ(get_game_mode(), "race");
    enable_mod("a", true);
    set_mod_order("a", 0);
    flush_mod_list();
    std::string mode;
    std::unordered_set<std::string> enabled;
    std::vector<std::string> order;
    ASSERT_TRUE(mods::read_mod_list_config(dir / "mods.json", mode, enabled, order));
    EXPECT_EQ(order, (std::vector<std::string>{"a", "c", "b"}));
    EXPECT_EQ(enabled, (std::unordered_set<std::string>{"a", "b", "c"}));
}

// Changes are written by the mod list writer once they stop coming for a second: a burst of
// toggles is one write, and a flush at exit writes what is still waiting.
TEST_F(ModWrappersTest, ABurstOfTogglesIsOneWriteASecondLater) {
    add_mod("a", R"({"id": "a", "enabled_by_default": false})");
    add_mod("b", R"({"id": "b", "enabled_by_default": false})");
    open_and_capture();
    flush_mod_list();
    mods::ModContext& context = mods::mod_context();
    uint64_t before = context.mod_list_writes();
    enable_mod("a", true);
    enable_mod("b", true);
    enable_mod("a", false);
    auto last_toggle = std::chrono::steady_clock::now();
    ASSERT_TRUE(context.wait_for_mod_list_writes(before + 1, std::chrono::seconds(10)));
    auto waited = std::chrono::steady_clock::now() - last_toggle;
    EXPECT_GE(waited, std::chrono::milliseconds(950));
    EXPECT_LT(waited, std::chrono::seconds(5));
    flush_mod_list();
    EXPECT_EQ(context.mod_list_writes(), before + 1);
    std::string mode;
    std::unordered_set<std::string> enabled;
    std::vector<std::string> order;
    ASSERT_TRUE(mods::read_mod_list_config(dir / "mods.json", mode, enabled, order));
    EXPECT_EQ(enabled, (std::unordered_set<std::string>{"b"}));
    EXPECT_FALSE(fs::exists(dir / "mods.json.temp"));
}

TEST_F(ModWrappersTest, FlushWritesAWaitingChangeAtOnce) {
    add_mod("a", R"({"id": "a", "enabled_by_default": false})");
    open_and_capture();
    enable_mod("a", true);
    flush_mod_list();
    std::string mode;
    std::unordered_set<std::string> enabled;
    std::vector<std::string> order;
    ASSERT_TRUE(mods::read_mod_list_config(dir / "mods.json", mode, enabled, order));
    EXPECT_EQ(enabled, (std::unordered_set<std::string>{"a"}));
}

TEST_F(ModWrappersTest, ACorruptListBesideAGoodBackupRestoresTheBackup) {
    add_mod("a", R"({"id": "a"})");
    add_mod("b", R"({"id": "b"})");
    ASSERT_TRUE(mods::write_mod_list_config(dir / "mods.json", "race", {"b"}, {"b", "a"}));
    ASSERT_TRUE(mods::write_mod_list_config(dir / "mods.json", "other", {"a"}, {"a", "b"}));
    std::ofstream(dir / "mods.json", std::ios::trunc) << "{ \"enabled_mods\": [";
    open_and_capture();
    EXPECT_TRUE(mod_is_enabled("b"));
    EXPECT_FALSE(mod_is_enabled("a"));
    EXPECT_EQ(get_game_mode(), "race");
    EXPECT_EQ(get_mod_order_index("b"), 0u);
}

// A refused mod is one line naming it, the error's text and its parameter, and opening
// changes nothing on disk.
TEST_F(ModWrappersTest, RefusedModsAreOneLineEachAndChangeNothing) {
    add_mod("bad_type", R"({"id": "x", "description": 5})");
    add_mod("bad_dependency", R"({"id": "y", "dependencies": ["2fast"]})");
    add_mod("unsafe", R"({"id": "../../escape"})");
    std::ofstream(dir / "mods" / "broken.nzm") << "not a zip";
    ASSERT_TRUE(mods::write_mod_list_config(dir / "mods.json", "m", {"x"}, {"x", "y"}));
    auto snapshot = [&] {
        std::vector<std::pair<std::string, std::string>> files;
        for (const auto& entry : fs::recursive_directory_iterator(dir)) {
            std::ifstream in(entry.path(), std::ios::binary);
            files.emplace_back(entry.path().string(),
                               entry.is_regular_file() ? std::string(std::istreambuf_iterator<char>(in), {}) : "");
        }
        std::sort(files.begin(), files.end());
        return files;
    };
    auto before = snapshot();
    std::string out = open_and_capture();
    flush_mod_list();
    EXPECT_EQ(snapshot(), before);
    const std::string mods = (dir / "mods").string();
    for (const std::string& line : {"Error opening mod " + mods + "/bad_type: Incorrect type for field in mod.json (description)\n",
                                    "Error opening mod " + mods + "/bad_dependency: Invalid dependency string in mod.json (2fast)\n",
                                    "Error opening mod " + mods + "/unsafe: Mod's mod.json has an invalid schema (id)\n",
                                    "Error opening mod " + mods + "/broken.nzm: Mod is an invalid zip file ()\n"}) {
        std::size_t at = out.find(line);
        EXPECT_NE(at, std::string::npos) << line << out;
        EXPECT_EQ(out.find(line, at + 1), std::string::npos) << line;
    }
    EXPECT_EQ(mod_index_by_id("x"), -1);
}

TEST_F(ModWrappersTest, RescanOpensOnlyNewMods) {
    add_mod("a", R"({"id": "a"})");
    open_and_capture();
    add_mod("b", R"({"id": "a"})");  // same id: gets a suffix
    testing::internal::CaptureStdout();
    rescan_mods();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Scanned for new mods\n"), std::string::npos);
    EXPECT_EQ(mod_index_by_id("a"), 0);
    EXPECT_EQ(mod_index_by_id("a_2"), 1);
}

// Thumbnails are read from the mod's files when shown, not kept with every opened mod: the
// picture shown is the one on disk at that moment, from a folder or a package alike, and one
// larger than any thumbnail is shown as none.
TEST_F(ModWrappersTest, ThumbnailsAreReadFromDiskWhenShown) {
    add_mod("loose", R"({"id": "loose"})");
    std::ofstream(dir / "mods" / "loose" / "thumb.png", std::ios::binary) << "first";
    {
        int error = 0;
        zip_t* archive = zip_open((dir / "mods" / "packed.nzm").c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        ASSERT_NE(archive, nullptr);
        static const char manifest[] = R"({"id": "packed"})", picture[] = "dds picture";
        zip_file_add(archive, "mod.json", zip_source_buffer(archive, manifest, sizeof manifest - 1, 0), 0);
        zip_file_add(archive, "thumb.dds", zip_source_buffer(archive, picture, sizeof picture - 1, 0), 0);
        ASSERT_EQ(zip_close(archive), 0);
    }
    add_mod("none", R"({"id": "none"})");
    add_mod("huge", R"({"id": "huge"})");
    std::ofstream(dir / "mods" / "huge" / "thumb.dds").close();
    fs::resize_file(dir / "mods" / "huge" / "thumb.dds", 17u << 20);
    open_and_capture();

    auto text = [](const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); };
    std::ofstream(dir / "mods" / "loose" / "thumb.png", std::ios::binary) << "second";
    EXPECT_EQ(text(get_mod_thumbnail("loose")), "second");
    EXPECT_EQ(text(get_mod_thumbnail("packed")), "dds picture");
    EXPECT_TRUE(get_mod_thumbnail("none").empty());
    EXPECT_TRUE(get_mod_thumbnail("huge").empty());
    EXPECT_TRUE(get_mod_thumbnail("unknown").empty());
}

TEST_F(ModWrappersTest, WrappersAreSafeFromManyThreads) {
    add_mod("a", R"({"id": "a"})");
    open_and_capture();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; t++) {
        threads.emplace_back([t] {
            for (int i = 0; i < 200; i++) {
                if (t == 0) set_mod_order("a", 0);
                EXPECT_EQ(mod_index_by_id("a"), 0);
                EXPECT_EQ(get_mod_id_by_index(0), "a");
            }
        });
    }
    for (auto& thread : threads) thread.join();
}

// A code mod "main" that needs "lib" at 1.2.0 (loaded as 1.10.0: numbers compare as numbers),
// "old" at 2.0.0 (loaded as 1.9.9) and optionally "extra" (never loaded), with four options.
class ModConfigWrappersTest : public ModWrappersTest {
protected:
    void SetUp() override {
        ModWrappersTest::SetUp();
        add_mod("main", R"({"id": "main", "version": "1.0.0",
            "dependencies": ["lib:1.2.0", "old:2.0.0"], "optional_dependencies": ["extra"],
            "config_schema": {"options": [
                {"id": "difficulty", "name": "Difficulty", "type": "Enum", "options": ["Easy", "Hard"], "default": "Hard"},
                {"id": "volume", "name": "Volume", "type": "Number", "max": 100, "default": 40},
                {"id": "greeting", "name": "Greeting", "type": "String", "default": "hi"},
                {"id": "boost", "name": "Boost", "type": "Bool", "default": true,
                 "disabled_from": {"id": "difficulty", "matches": ["Easy"]}}]}})");
        auto symbols = mods::test::SymbolFile{{"lib", "extra"}, {{"lib_func", 0}, {"extra_func", 1}}}.bytes();
        std::ofstream(dir / "mods" / "main" / "mod_syms.bin", std::ios::binary)
            .write(reinterpret_cast<const char*>(symbols.data()), std::streamsize(symbols.size()));
        add_mod("lib", R"({"id": "lib", "version": "1.10.0"})");
        add_mod("old", R"({"id": "old", "version": "1.9.9"})");
        std::string out = open_and_capture();
        ASSERT_EQ(out.find("Error opening mod"), std::string::npos) << out;
        main_index = std::size_t(mod_index_by_id("main"));
    }
    void load(const std::string& mod_id) {
        std::size_t index = std::size_t(mod_index_by_id(mod_id));
        std::lock_guard lock(mods::mod_context_mutex());
        mods::mod_context().record_loaded_mod(index);
    }
    std::size_t main_index = 0;
};

TEST_F(ModConfigWrappersTest, SchemaAndConfigOfAModAndOfAnUnknownId) {
    config::ConfigSchema schema = get_mod_config_schema("main");
    ASSERT_EQ(schema.options.size(), 4u);
    EXPECT_EQ(schema.options[3].id, "boost");
    EXPECT_EQ(schema.options_by_id.at("volume"), 1u);
    EXPECT_TRUE(schema.disabled_dependencies.dependents_by_source.at(0).contains(3));
    EXPECT_TRUE(get_mod_config_schema("nope").options.empty());
    EXPECT_TRUE(get_mod_config_schema("lib").options.empty());

    auto config = get_mod_config("main");
    ASSERT_NE(config, nullptr);
    EXPECT_TRUE(config->is_mod_config());
    EXPECT_EQ(config->file_name(), "main.json");
    EXPECT_EQ(config->get_option_value("greeting"), config::ConfigValue(std::string("hi")));
    EXPECT_EQ(get_mod_config("nope"), nullptr);
    // The handle outlives the closed mods.
    close_mods();
    EXPECT_EQ(config->get_option_value("volume"), config::ConfigValue(40.0));
    EXPECT_EQ(get_mod_config("main"), nullptr);
}

TEST_F(ModConfigWrappersTest, ValuesByIndexAndOptionId) {
    EXPECT_EQ(get_mod_config_value(main_index, "difficulty"), config::ConfigValue(uint32_t(1)));
    EXPECT_EQ(get_mod_config_value(main_index, "volume"), config::ConfigValue(40.0));
    EXPECT_EQ(get_mod_config_value(main_index, "greeting"), config::ConfigValue(std::string("hi")));
    EXPECT_EQ(get_mod_config_value(main_index, "boost"), config::ConfigValue(true));
    EXPECT_EQ(get_mod_config_value(main_index, "unknown").index(), 0u);
    EXPECT_EQ(get_mod_config_value(3, "volume").index(), 0u);
    EXPECT_EQ(get_mod_config_value(SIZE_MAX, "volume").index(), 0u);
    // A value changed through the shared configuration is what the wrapper reads next.
    get_mod_config("main")->current_values()["volume"] = 75.0;
    EXPECT_EQ(get_mod_config_value(main_index, "volume"), config::ConfigValue(75.0));
}

TEST_F(ModConfigWrappersTest, ImportsByIndex) {
    EXPECT_EQ(mod_import_by_index(main_index, 0), (mods::ModImport{"lib", "lib_func"}));
    EXPECT_EQ(mod_import_by_index(main_index, 1), (mods::ModImport{"extra", "extra_func"}));
    EXPECT_EQ(mod_import_by_index(main_index, 2), mods::ModImport{});
    EXPECT_EQ(mod_import_by_index(std::size_t(mod_index_by_id("lib")), 0), mods::ModImport{});
    EXPECT_EQ(mod_import_by_index(3, 0), mods::ModImport{});
}

TEST_F(ModConfigWrappersTest, DependencyStatus) {
    using enum mods::DependencyStatus;
    EXPECT_EQ(mod_dependency_met(main_index, "lib"), not_loaded);
    load("main");
    load("lib");
    load("old");
    EXPECT_EQ(mod_dependency_met(main_index, "lib"), met);
    EXPECT_EQ(mod_dependency_met(main_index, "old"), too_old);
    EXPECT_EQ(mod_dependency_met(main_index, "extra"), not_loaded);
    // Loaded, but "lib" does not declare "main": the asking mod's manifest decides.
    EXPECT_EQ(mod_dependency_met(std::size_t(mod_index_by_id("lib")), "main"), not_declared);
    EXPECT_EQ(mod_dependency_met(main_index, "undeclared"), not_declared);
    EXPECT_EQ(mod_dependency_met(3, "lib"), not_declared);
}

TEST_F(ModConfigWrappersTest, EachWaitsForTheModContextLock) {
    std::atomic<int> done{0};
    std::thread thread;
    {
        std::lock_guard lock(mods::mod_context_mutex());
        thread = std::thread([&] {
            get_mod_config_schema("main");
            get_mod_config("main");
            get_mod_config_value(main_index, "volume");
            mod_import_by_index(main_index, 0);
            mod_dependency_met(main_index, "lib");
            done = 1;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(done.load(), 0);
    }
    thread.join();
    EXPECT_EQ(done.load(), 1);
}

TEST(ModBlockReasonTest, Texts) {
    EXPECT_STREQ(mod_block_reason_text(1), "This mod has already been integrated into the game");
    EXPECT_STREQ(mod_block_reason_text(3), "This mod is known to cause issues. Please uninstall it");
    EXPECT_STREQ(mod_block_reason_text(7), "Reason is unknown");
    mods::ModContext context;
    context.add_block_entry("x", {{1, 2, 3, ""}, 2});
    context.add_block_entry("y", {{-1, -1, -1, ""}, 3});
    EXPECT_TRUE(context.is_mod_blocked("x", {1, 2, 3, ""}));
    EXPECT_FALSE(context.is_mod_blocked("x", {1, 3, 0, ""}));
    EXPECT_TRUE(context.is_mod_blocked("y", {9, 9, 9, ""}));
    EXPECT_EQ(context.get_block_reason("z"), 0u);
}

} // namespace
} // namespace zarnik
