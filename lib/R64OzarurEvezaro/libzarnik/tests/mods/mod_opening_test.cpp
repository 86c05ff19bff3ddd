// Finding and opening the mods of a mods folder: ids made unique, games checked, non-mods
// skipped, and each refused mod reported once.
#include <gtest/gtest.h>
#include <unistd.h>

#include "zip_fixture.hpp"
#include "zarnik/mods/mod_context.hpp"

namespace zarnik::mods {
namespace {

namespace fs = std::filesystem;

class ModOpeningTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = test::fresh_test_folder("vessik_modopen");
        context.register_game("vessik");
        context.register_game("other_game");
        ModContentType pack;
        pack.content_filename = "prism.json";
        prism = context.register_content_type(pack);
        ASSERT_TRUE(context.register_container_type("prz", {prism}, false));
    }
    void TearDown() override { fs::remove_all(dir); }
    struct Opened {
        ModOpenError error;
        std::string param;
    };
    Opened open(const fs::path& path) {
        Opened result{};
        result.error = context.open_mod_from_path(path, result.param, {}, true);
        return result;
    }
    fs::path dir;
    ModContext context;
    std::size_t prism = 0;
};

TEST_F(ModOpeningTest, RepeatedIdsGetSuffixesAndStayReserved) {
    for (const char* name : {"one", "two", "three"}) {
        test::write_folder(dir / name, {{"mod.json", R"({"id": "abc", "game_id": "vessik"})"}});
    }
    // A code mod for a game nobody registered is refused, but its id stays taken.
    test::write_folder(dir / "code", {{"mod.json", R"({"id": "abc", "game_id": "unknown"})"}, {"mod_syms.bin", "x"}});
    EXPECT_EQ(open(dir / "one").error, ModOpenError::good);
    EXPECT_EQ(open(dir / "two").error, ModOpenError::good);
    Opened code = open(dir / "code");
    EXPECT_EQ(code.error, ModOpenError::wrong_game);
    EXPECT_EQ(code.param, "unknown");
    EXPECT_EQ(open(dir / "three").error, ModOpenError::good);

    EXPECT_EQ(context.get_mod_id(0), "abc");
    EXPECT_EQ(context.get_mod_id(1), "abc_2");
    EXPECT_EQ(context.get_mod_id(2), "abc_4");
    EXPECT_EQ(context.mod_count(), 3u);
    EXPECT_EQ(context.get_details_for_mod("abc_2")->notes.back(),
              R"(Another mod already uses the id "abc", so this one uses "abc_2". Give it a unique "id" in mod.json)");
    // The display name is what the manifest (or the id before the suffix) gave.
    EXPECT_EQ(context.get_mod_display_name(1), "abc");
}

TEST_F(ModOpeningTest, GamesManifestsAndFallbacks) {
    test::write_folder(dir / "content", {{"mod.json", R"({"id": "content", "game_id": "nope", "display_name": "C",
        "version": "1.0.0", "authors": ["A"], "minimum_zarnik_version": "1.0.0"})"}});
    test::write_folder(dir / "listed", {{"mod.json", "[1]"}});
    test::write_folder(dir / "named.v2", {{"mod.json", "{}"}});
    test::write_folder(dir / "no_manifest", {{"readme.txt", "hi"}});
    ASSERT_TRUE(test::write_zip(dir / "packed.nzm", {{"readme.txt", "hi"}}));
    ASSERT_TRUE(test::write_zip(dir / "pack.prz", {{"prism.json", "{}"}}));
    ASSERT_TRUE(test::write_zip(dir / "manifest_inside.nzm", {{"sub/mod.json", "{}"}}));

    EXPECT_EQ(open(dir / "content").error, ModOpenError::good);
    EXPECT_EQ(open(dir / "listed").error, ModOpenError::good);
    EXPECT_EQ(open(dir / "named.v2").error, ModOpenError::good);
    EXPECT_EQ(open(dir / "no_manifest").error, ModOpenError::no_manifest);
    EXPECT_EQ(open(dir / "packed.nzm").error, ModOpenError::no_manifest);
    EXPECT_EQ(open(dir / "manifest_inside.nzm").error, ModOpenError::no_manifest);
    EXPECT_EQ(open(dir / "missing").error, ModOpenError::does_not_exist);
    test::write_folder(dir / "...", {{"mod.json", "{}"}});
    Opened dots = open(dir / "...");
    EXPECT_EQ(dots.error, ModOpenError::invalid_manifest_schema);
    EXPECT_EQ(dots.param, "id");
    std::string param;
    EXPECT_EQ(context.open_mod_from_path(dir / "pack.prz", param, {prism}, false), ModOpenError::good);

    // Content for an unknown game runs on the first registered one, with a note.
    auto content = context.get_details_for_mod("content");
    ASSERT_TRUE(content);
    EXPECT_EQ(content->notes, std::vector<std::string>{R"("game_id" in mod.json is "nope", not "vessik")"});
    EXPECT_EQ(context.get_mod_details("vessik").size(), 4u);
    EXPECT_EQ(context.get_mod_details("other_game").size(), 1u);  // the pack runs on every game

    // Not an object: one note, the file name as id, version 0.0.0, author "Unknown".
    auto listed = context.get_details_for_mod("listed");
    ASSERT_TRUE(listed);
    EXPECT_EQ(listed->notes.size(), 1u);
    EXPECT_EQ(listed->display_name, "listed");
    EXPECT_EQ(listed->authors, std::vector<std::string>{"Unknown"});
    EXPECT_EQ(context.get_mod_id(2), "named");

    // A package that needs no manifest: its file name, every game, enabled by default.
    auto pack = context.get_details_for_mod("pack");
    ASSERT_TRUE(pack);
    EXPECT_EQ(pack->display_name, "pack");
    EXPECT_TRUE(pack->enabled_by_default);
    EXPECT_TRUE(pack->runtime_toggleable);
}

TEST_F(ModOpeningTest, ContentTypesDecideWhatMayChangeWhileRunning) {
    test::write_folder(dir / "code", {{"mod.json", R"({"id": "code"})"}, {"mod_syms.bin", "x"}, {"prism.json", "{}"}});
    test::write_folder(dir / "pack", {{"mod.json", R"({"id": "pack"})"}, {"prism.json", "{}"}});
    EXPECT_EQ(open(dir / "code").error, ModOpenError::good);
    EXPECT_EQ(open(dir / "pack").error, ModOpenError::good);
    EXPECT_FALSE(context.get_details_for_mod("code")->runtime_toggleable);
    EXPECT_TRUE(context.get_details_for_mod("pack")->runtime_toggleable);
    // A container that allows only some content types tests only those.
    std::string param;
    test::write_folder(dir / "limited", {{"mod.json", R"({"id": "limited"})"}, {"mod_syms.bin", "x"}});
    EXPECT_EQ(context.open_mod_from_path(dir / "limited", param, {prism}, true), ModOpenError::good);
    EXPECT_TRUE(context.get_details_for_mod("limited")->runtime_toggleable);
}

TEST_F(ModOpeningTest, ScanSkipsNonModsAndRescanOpensOnlyNewOnes) {
    test::write_folder(dir / "a", {{"mod.json", R"({"id": "a"})"}});
    test::write_file(dir / "readme.txt", "hello");
    ASSERT_TRUE(test::write_zip(dir / "SHOUT.NZM", {{"mod.json", R"({"id": "shout"})"}}));
    test::write_folder(dir / "broken", {{"mod.json", R"({"description": 5})"}});
    testing::internal::CaptureStdout();
    std::vector<ModOpenErrorDetails> errors = context.scan_mod_folder(dir, false);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Skipping non-mod readme.txt\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Skipping non-mod SHOUT.NZM\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Opening mod a\n"), std::string::npos) << out;
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].mod_path, dir / "broken");
    EXPECT_EQ(errors[0].error, ModOpenError::incorrect_manifest_field_type);
    EXPECT_EQ(errors[0].error_param, "description");
    EXPECT_EQ(context.mod_count(), 1u);

    test::write_folder(dir / "b", {{"mod.json", R"({"id": "b"})"}});
    testing::internal::CaptureStdout();
    errors = context.scan_mod_folder(dir, true);
    out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.find("Opening mod a\n"), std::string::npos) << out;
    EXPECT_EQ(context.get_mod_index("a"), 0);
    EXPECT_EQ(context.get_mod_index("b"), 1);
    EXPECT_EQ(context.get_mod_id_from_filename("b"), "b");
    // The broken mod is tried again (its name never became a mod's).
    EXPECT_EQ(errors.size(), 1u);
}

} // namespace
} // namespace zarnik::mods
