// Real zips dropped into a scratch data folder: refused, replacing an installed mod, and new.
#include "zarnikui/files/drop_files.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "../../../../R64OzarurEvezaro/libzarnik/tests/mods/zip_writer.hpp"
#include "../frame/frame_fixture.hpp"
#include "zarnik/mod_wrappers.hpp"
#include "zarnik/mods/mod_context.hpp"
#include "zarnikui/elements/button.hpp"
#include "zarnikui/elements/label.hpp"
#include "zarnikui/mod_ui/prompt.hpp"

namespace zarnikui::test {
namespace {

namespace fs = std::filesystem;
using zarnik::mods::test::write_zip;

std::string manifest(const std::string& version) {
    return R"({"id": "cool_mod", "display_name": "Cool Mod", "version": ")" + version + R"(", "game_id": "vessik"})";
}

class DropFilesTest : public UiFrameTest {
protected:
    void before_set_up() override {
        zarnik::init_mod_folders();
        fs::create_directories(folder / "drops");
    }
    void TearDown() override {
        {
            std::lock_guard lock(zarnik::mods::mod_context_mutex());
            zarnik::mods::mod_context().clear_loaded_mods();
        }
        zarnik::close_mods();
        zarnik::flush_mod_list();
        UiFrameTest::TearDown();
    }
    fs::path zip(const std::string& name, const zarnik::mods::test::Files& files) {
        fs::path path = folder / "drops" / name;
        EXPECT_TRUE(write_zip(path, files));
        return path;
    }
    // The prompt as shown after a frame: header, text, and whether it is up.
    std::tuple<std::string, std::string, bool> prompt() {
        frame();
        PromptElements e = get_prompt_elements();
        return {e.header->get_base()->GetInnerText(), e.text->get_base()->GetInnerText(),
                is_context_shown(get_prompt_context())};
    }
    static void press(Button* button) { button->handle_event({EventType::Click, EventClick{0, 0}}); }
    fs::path mods() { return folder / "mods"; }
    std::string installed_version() {
        testing::internal::CaptureStdout();
        zarnik::close_mods();
        zarnik::open_mods();
        testing::internal::GetCapturedStdout();
        auto details = zarnik::get_details_for_mod("cool_mod");
        return details ? details->version.to_string() : "(none)";
    }
};

TEST_F(DropFilesTest, RefusedFileShowsTheErrorsAndInstallsNothingOfTheDrop) {
    fs::path good = zip("good.nzm", {{"mod.json", manifest("1.0.0")}});
    fs::path bad = folder / "drops" / "bad.nzm";
    std::ofstream(bad) << "not a zip";
    drop_files({good, bad});
    auto [header, text, shown] = prompt();
    EXPECT_EQ(header, "Error Installing Mods");
    EXPECT_NE(text.find("bad.nzm"), std::string::npos) << text;
    EXPECT_TRUE(shown);
    EXPECT_TRUE(is_context_shown(config::get_config_modal_context()));
    EXPECT_TRUE(fs::is_empty(mods())) << "neither the good file nor a staged copy stays";
}

TEST_F(DropFilesTest, NewModIsInstalledAtOnceAndAnUpdateAsksFirst) {
    drop_files({zip("cool.nzm", {{"mod.json", manifest("1.0.0")}})});
    EXPECT_FALSE(std::get<2>(prompt())) << "nothing to ask";
    EXPECT_EQ(installed_version(), "1.0.0");

    drop_files({zip("cool.nzm", {{"mod.json", manifest("1.1.0")}})});
    auto [header, text, shown] = prompt();
    EXPECT_EQ(header, "Overwrite Mods?");
    EXPECT_EQ(text, "Cool Mod (1.0.0 -> 1.1.0)");
    get_prompt_context().open();
    EXPECT_EQ(get_prompt_context().get_focused_element(), get_prompt_elements().cancel);
    get_prompt_context().close();
    get_prompt_context().open();
    press(get_prompt_elements().confirm);
    get_prompt_context().close();
    EXPECT_FALSE(std::get<2>(prompt()));
    EXPECT_EQ(installed_version(), "1.1.0");
}

TEST_F(DropFilesTest, CommitThatCannotMoveAFileSaysSo) {
    drop_files({zip("cool.nzm", {{"mod.json", manifest("1.0.0")}})});
    prompt();
    drop_files({zip("cool.nzm", {{"mod.json", manifest("1.1.0")}})});
    prompt();
    // The staged file is gone by the time the user agrees: it cannot be moved into place.
    ASSERT_TRUE(fs::remove(mods() / "cool.nzm.new"));
    get_prompt_context().open();
    press(get_prompt_elements().confirm);
    get_prompt_context().close();
    auto [header, text, shown] = prompt();
    EXPECT_TRUE(shown);
    EXPECT_EQ(header, "Error Installing Mods");
    EXPECT_NE(text.find("Unable to rename"), std::string::npos) << text;
}

TEST_F(DropFilesTest, OverwriteLinesNameBothModsWhenTheyDiffer) {
    OverwriteRecord same{"Cool Mod", "Cool Mod", "cool_mod", "cool_mod", {1, 0, 0, ""}, {1, 1, 0, "-beta"}};
    EXPECT_EQ(overwrite_line(same), "Cool Mod (1.0.0 -> 1.1.0-beta)");
    OverwriteRecord unknown{"?", "Other", "", "other", {}, {2, 0, 0, ""}};
    EXPECT_EQ(overwrite_line(unknown), "? (0.0.0) -> Other (2.0.0)");
}

TEST_F(DropFilesTest, DropDuringAGameDoesNothing) {
    ozarur::set_start_request("game", "");
    drop_files({zip("cool.nzm", {{"mod.json", manifest("1.0.0")}})});
    EXPECT_FALSE(is_any_context_shown());
    EXPECT_TRUE(fs::is_empty(mods()));
}

} // namespace
} // namespace zarnikui::test
