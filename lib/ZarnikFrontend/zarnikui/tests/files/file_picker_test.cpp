// The picker's request rules with stand-in pickers: the order of attempts with and without an
// owner, the log lines, the error box, the single-open rule and the hand-back through the UI
// callback queue.
#include "zarnikui/files/file_picker.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../frame/frame_fixture.hpp"

namespace zarnikui::test {
namespace {

namespace fs = std::filesystem;

struct Script {
    std::vector<std::string> attempts;  // "Modern owned", "Legacy", ...
    PickerOutcome modern = PickerOutcome::Failed;
    PickerOutcome legacy = PickerOutcome::Failed;
    std::vector<fs::path> picks;
};
Script g_script;

PickerOutcome attempt(const char* name, PickerOutcome outcome, uint64_t owner, std::vector<fs::path>& paths,
                      uint32_t& error) {
    g_script.attempts.push_back(std::string(name) + (owner != 0 ? " owned" : ""));
    if (outcome == PickerOutcome::Picked) paths = g_script.picks;
    error = owner != 0 ? 0x11 : 0x22;
    return outcome;
}
PickerOutcome modern(uint64_t owner, bool, std::vector<fs::path>& paths, uint32_t& error) {
    return attempt("Modern", g_script.modern, owner, paths, error);
}
PickerOutcome legacy(uint64_t owner, bool, std::vector<fs::path>& paths, uint32_t& error) {
    return attempt("Legacy", g_script.legacy, owner, paths, error);
}

class FilePickerTest : public UiFrameTest {
protected:
    void SetUp() override {
        UiFrameTest::SetUp();
        g_script = {};
        set_picker_implementations_for_tests(modern, legacy);
    }
    void TearDown() override {
        set_picker_implementations_for_tests(nullptr, nullptr);
        set_picker_owner_for_tests(-1);
        fail_picker_thread_start_for_tests(false);
        UiFrameTest::TearDown();
    }
    // Runs one single-file request to its callback; what the callback got.
    std::pair<int, fs::path> pick_one() {
        int called = 0;
        fs::path got;
        file::open_file_dialog([&](bool picked, const fs::path& path) {
            called += picked ? 1 : 10;
            got = path;
        });
        EXPECT_TRUE(wait_for_file_pickers_for_tests());
        frame();
        return {called, got};
    }
};

TEST_F(FilePickerTest, AttemptsRunInOrderUntilOneAnswers) {
    struct Case {
        int64_t owner;
        PickerOutcome modern, legacy;
        std::vector<std::string> attempts;
        int called;
        std::vector<std::string> boxes;
    };
    const std::string box =
        "The file picker couldn't open (error 0x00000011).\nPlease try again, or restart the game if it keeps happening.";
    const Case cases[] = {
        {1, PickerOutcome::Picked, PickerOutcome::Failed, {"Modern owned"}, 1, {}},
        {1, PickerOutcome::Failed, PickerOutcome::Picked, {"Modern owned", "Legacy owned"}, 1, {}},
        {1, PickerOutcome::Cancelled, PickerOutcome::Picked, {"Modern owned"}, 10, {}},
        {1, PickerOutcome::Failed, PickerOutcome::Failed, {"Modern owned", "Legacy owned", "Modern", "Legacy"}, 10, {box}},
        {0, PickerOutcome::Failed, PickerOutcome::Failed, {"Modern", "Legacy"}, 10,
         {"The file picker couldn't open (error 0x00000022).\nPlease try again, or restart the game if it keeps "
          "happening."}},
    };
    for (const Case& c : cases) {
        g_script = {{}, c.modern, c.legacy, {"/roms/a.z64"}};
        set_picker_owner_for_tests(c.owner);
        testing::internal::CaptureStdout();
        auto [called, path] = pick_one();
        std::string log = testing::internal::GetCapturedStdout();
        EXPECT_EQ(g_script.attempts, c.attempts);
        EXPECT_EQ(called, c.called);
        EXPECT_EQ(path, called == 1 ? fs::path("/roms/a.z64") : fs::path());
        EXPECT_EQ(ShownBoxes::take(), c.boxes);
        if (c.modern == PickerOutcome::Failed) {
            EXPECT_NE(log.find(c.owner != 0 ? "[file picker] Modern picker owned by the game window failed: 0x00000011"
                                            : "[file picker] Modern picker failed: 0x00000022"),
                      std::string::npos)
                << log;
        }
        EXPECT_NE(log.find(called == 1 ? "[file picker] Picked\n"
                                       : (c.boxes.empty() ? "[file picker] Cancelled\n" : "[file picker] Couldn't open\n")),
                  std::string::npos)
            << log;
    }
}

TEST_F(FilePickerTest, MultipleSelectionKeepsThePickerOrder) {
    g_script = {{}, PickerOutcome::Picked, PickerOutcome::Failed, {"/m/c.nzm", "/m/a.nzm", "/m/b.nzm"}};
    std::vector<fs::path> got;
    file::open_file_dialog_multiple([&](bool picked, const std::vector<fs::path>& paths) {
        EXPECT_TRUE(picked);
        got = paths;
    });
    ASSERT_TRUE(wait_for_file_pickers_for_tests());
    EXPECT_TRUE(got.empty()) << "the callback runs in the frame, not on the picker's thread";
    frame();
    EXPECT_EQ(got, g_script.picks);
}

TEST_F(FilePickerTest, SecondRequestWhileOpenIsDroppedAndAFailedStartFreesThePicker) {
    // A picker that never answers is stood in for by the open flag of a request whose thread
    // cannot start: the flag must not stay set.
    fail_picker_thread_start_for_tests(true);
    EXPECT_THROW(file::open_file_dialog([](bool, const fs::path&) {}), std::system_error);
    EXPECT_FALSE(is_file_picker_open());
    fail_picker_thread_start_for_tests(false);

    static std::mutex gate;
    gate.lock();
    set_picker_implementations_for_tests(
        [](uint64_t, bool, std::vector<fs::path>& paths, uint32_t&) {
            std::lock_guard wait(gate);
            paths = {"/first"};
            return PickerOutcome::Picked;
        },
        legacy);
    int first = 0, second = 0;
    file::open_file_dialog([&](bool, const fs::path&) { ++first; });
    testing::internal::CaptureStdout();
    file::open_file_dialog([&](bool, const fs::path&) { ++second; });
    std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("[file picker] Already open, bringing it to the front"), std::string::npos);
    gate.unlock();
    ASSERT_TRUE(wait_for_file_pickers_for_tests());
    frame();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
}

} // namespace
} // namespace zarnikui::test
