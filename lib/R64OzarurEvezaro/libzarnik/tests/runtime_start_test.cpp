// The runtime's start, the Game Start Thread and the stop, run whole in a child process each
// (the runtime's state is process-wide and its exit flag is never cleared).
#include "zarnik/runtime_start.hpp"

#include <gtest/gtest.h>
#include <unistd.h>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <fstream>
#include <string>
#include <vector>

#include "ozarur/game_memory.hpp"
#include "ozarur/renderer.hpp"
#include "ozarur/runtime_state.hpp"
#include "zarnik/game_heap.hpp"
#include "zarnik/game_start.hpp"
#include "testsupport/child_check.hpp"

namespace zarnik {
namespace {

namespace fs = std::filesystem;

class StubContext final : public ozarur::renderer::RendererContext {
public:
    bool is_ready() const override { return true; }
    uint32_t startup_error() const override { return 0; }
    uint32_t active_graphics_api() const override { return 2; }
    bool apply_config(const ozarur::renderer::GraphicsConfig&, const ozarur::renderer::GraphicsConfig&) override {
        return false;
    }
    void switch_present_mode() override {}
    void process_graphics_task(const ozarur::OSTask&) override {}
    void present_placeholder_frame(uint32_t) override {}
    void present_vi_frame() override {}
    void stop_renderer() override {}
    void service() override {}
    uint32_t presentation_flags() const override { return 0; }
    float resolution_scale() const override { return 1.0f; }
};

void make_stub(std::unique_ptr<ozarur::renderer::RendererContext>& out, uint8_t*, ozarur::WindowHandle, bool) {
    out = std::make_unique<StubContext>();
}

// What the test's game entry saw.
struct Seen {
    std::atomic<int> entries{0};
    uint32_t boot_word = 0, tv = 0, rom_base = 0, memory_size = 0;
    uint32_t heap_offset = 0;
    std::atomic<int> pumps{0};
    std::mutex messages_mutex;  // written on the Game Start Thread, read by the pump
    std::vector<std::string> messages;
    std::vector<std::string> message_copy() {
        std::lock_guard lock(messages_mutex);
        return messages;
    }
} g_seen;

constexpr const char* game_id = "vessik.start-test";

std::vector<uint8_t> synthetic_rom() {
    std::vector<uint8_t> rom(0x101000 + 0x1000, 0);
    rom[0] = 0x80; rom[1] = 0x37; rom[2] = 0x12; rom[3] = 0x40;
    // The first boot-code word, big-endian at ROM 0x1000.
    rom[0x1000] = 0x12; rom[0x1001] = 0x34; rom[0x1002] = 0x56; rom[0x1003] = 0x78;
    return rom;
}

void test_entry(uint8_t* rdram, ozarur::GameContext*) {
    g_seen.boot_word = ozarur::game_word(rdram, 0x80000400);
    g_seen.tv = ozarur::game_word(rdram, 0x80000300);
    g_seen.rom_base = ozarur::game_word(rdram, 0x80000308);
    g_seen.memory_size = ozarur::game_word(rdram, 0x80000318);
    g_seen.heap_offset = game_heap_offset();
    g_seen.entries++;
    ozarur::request_exit();
}

void record_message(const char* text) {
    std::lock_guard lock(g_seen.messages_mutex);
    g_seen.messages.push_back(text);
}

// The first failed start has been reported and the status is back to waiting.
bool start_was_abandoned() {
    return !g_seen.message_copy().empty() && ozarur::game_status() == ozarur::GameStatus::waiting;
}

fs::path fresh_data_folder() {
    fs::path folder = fs::temp_directory_path() / ("vessik-runtime-start-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

void store_rom(const fs::path& folder) {
    std::vector<uint8_t> rom = synthetic_rom();
    CHILD_CHECK(write_file_bytes(folder / (std::string(game_id) + ".z64"), rom));
}

void register_test_game(bool takes_mods) {
    GameEntry game;
    game.rom_digest = rom_digest(synthetic_rom());
    game.internal_name = "START TEST";
    game.display_name = "Start test";
    game.game_id = game_id;
    game.mod_game_id = takes_mods ? "start-test" : "";
    game.entry_address = int32_t(0x80000400);
    game.entry_function = test_entry;
    register_game(game);
}

// Runs the runtime with the pump calling `step` once per millisecond.
void run_runtime(void (*step)(int pump), ozarur::WindowHandle window = ozarur::no_window) {
    static void (*s_step)(int) = nullptr;
    s_step = step;
    ozarur::GfxCallbacks gfx;
    gfx.update_gfx = [](void*) { s_step(g_seen.pumps++); };
    // A window handed in is used as it is; only "no window yet" asks the host for one.
    gfx.create_window = [](void*) -> ozarur::WindowHandle {
        CHILD_CHECK(!"create_window called for a real window");
        return {};
    };
    if (window == ozarur::no_window) gfx.create_window = nullptr;
    ozarur::RendererCallbacks renderer;
    renderer.create_render_context = make_stub;
    ozarur::ErrorCallbacks error;
    error.message_box = record_message;
    zarnik_start(ozarur::ProjectVersion{1, 0, 55, ""}, window, {}, renderer, {}, {}, gfx, {}, error, {});
}

[[noreturn]] void exit_before_any_start() {
    alarm(20);
    fs::path folder = fresh_data_folder();
    set_data_folder(folder);
    register_test_game(false);
    static int host_window = 0;
    run_runtime([](int pump) {
        if (pump == 20) ozarur::request_exit();
    }, ozarur::WindowHandle{&host_window, 7});
    CHILD_CHECK(ozarur::game_status() == ozarur::GameStatus::exit_before_start);
    CHILD_CHECK(g_seen.entries == 0);
    CHILD_CHECK(!game_threads_may_run());
    CHILD_CHECK(fs::is_directory(folder / "mods") && fs::is_directory(folder / "mod_config"));
    CHILD_CHECK(ozarur::get_project_version() == (ozarur::ProjectVersion{1, 0, 55, ""}));
    fs::remove_all(folder);
    std::_Exit(0);
}

[[noreturn]] void start_runs_the_entry() {
    alarm(20);
    fs::path folder = fresh_data_folder();
    set_data_folder(folder);
    store_rom(folder);
    register_test_game(false);
    run_runtime([](int pump) {
        if (pump == 5) request_game_start(game_id, "");
    });
    CHILD_CHECK(g_seen.entries == 1);
    CHILD_CHECK(g_seen.boot_word == 0x12345678u);
    CHILD_CHECK(g_seen.tv == 1 && g_seen.rom_base == 0xB0000000u && g_seen.memory_size == 0x800000u);
    CHILD_CHECK(g_seen.heap_offset == 0x01000000u);
    CHILD_CHECK(game_threads_may_run());
    fs::remove_all(folder);
    std::_Exit(0);
}

// The stored ROM vanished: the start stops with the message and waits; once the ROM is back a
// second request runs the game, on the same runtime threads.
[[noreturn]] void unreadable_rom_waits_for_the_next_request() {
    alarm(20);
    static fs::path folder = fresh_data_folder();
    set_data_folder(folder);
    register_test_game(false);
    run_runtime([](int pump) {
        static bool retried = false;
        if (pump == 5) request_game_start(game_id, "");
        if (pump > 5 && !retried && start_was_abandoned()) {
            retried = true;
            std::vector<std::string> messages = g_seen.message_copy();
            CHILD_CHECK(messages.size() == 1);
            CHILD_CHECK(messages[0] == "Error opening stored ROM! Please restart this program.");
            CHILD_CHECK(g_seen.entries == 0);
            store_rom(folder);
            request_game_start(game_id, "");
        }
        if (pump == 10000) ozarur::request_exit();  // the entry did not run: fail below
    });
    CHILD_CHECK(g_seen.entries == 1);
    fs::remove_all(folder);
    std::_Exit(0);
}

ModLoadResult failing_loader(const GameEntry&, const std::string&, uint8_t*, uint32_t) {
    ModLoadResult result;
    result.errors.push_back({"broken.mod", "Missing dependency", "needs other.mod"});
    result.errors.push_back({"other.mod", "Wrong game", ""});
    return result;
}

ModLoadResult working_loader(const GameEntry&, const std::string& mode, uint8_t*, uint32_t address) {
    CHILD_CHECK(address == 0x81000000u && mode == "mode-b");
    return ModLoadResult{0x1234, {}};
}

[[noreturn]] void mod_error_sets_the_status_back() {
    alarm(20);
    static fs::path folder = fresh_data_folder();
    set_data_folder(folder);
    store_rom(folder);
    register_test_game(true);
    set_mod_loader(failing_loader);
    run_runtime([](int pump) {
        static bool retried = false;
        if (pump == 5) request_game_start(game_id, "mode-a");
        if (pump > 5 && !retried && start_was_abandoned()) {
            retried = true;
            std::vector<std::string> messages = g_seen.message_copy();
            CHILD_CHECK(messages.size() == 1);
            CHILD_CHECK(messages[0] ==
                        "Error loading mods:\n\nbroken.mod: Missing dependency (needs other.mod)\nother.mod: Wrong game\n");
            set_mod_loader(working_loader);
            request_game_start(game_id, "mode-b");
        }
        if (pump == 10000) ozarur::request_exit();
    });
    CHILD_CHECK(g_seen.entries == 1);
    // The heap begins above what the mods used, on a 16-byte boundary.
    CHILD_CHECK(g_seen.heap_offset == 0x01001240u);
    fs::remove_all(folder);
    std::_Exit(0);
}

[[noreturn]] void unusable_data_folder() {
    alarm(20);
    fs::path folder = fresh_data_folder();
    fs::path file = folder / "not-a-folder";
    std::ofstream(file) << "x";
    set_data_folder(file);
    register_test_game(false);
    run_runtime([](int pump) {
        if (pump == 20) ozarur::request_exit();
    });
    std::vector<std::string> messages = g_seen.message_copy();
    CHILD_CHECK(messages.size() == 1);
    CHILD_CHECK(messages[0].rfind("Could not prepare the mods folder: ", 0) == 0);
    fs::remove_all(folder);
    std::_Exit(0);
}

TEST(RuntimeStartTest, AnUnusableDataFolderIsReportedAndTheRuntimeStillRuns) {
    EXPECT_EXIT(unusable_data_folder(), ::testing::ExitedWithCode(0), "");
}

TEST(RuntimeStartTest, ExitFromTheLauncherBeforeAnyStartStopsEverything) {
    EXPECT_EXIT(exit_before_any_start(), ::testing::ExitedWithCode(0), "");
}

TEST(RuntimeStartTest, AStartRequestMapsTheBootCodeAndRunsTheEntry) {
    EXPECT_EXIT(start_runs_the_entry(), ::testing::ExitedWithCode(0), "");
}

TEST(RuntimeStartTest, AnUnreadableStoredRomStopsTheStartAndWaits) {
    EXPECT_EXIT(unreadable_rom_waits_for_the_next_request(), ::testing::ExitedWithCode(0), "");
}

TEST(RuntimeStartTest, AModLoadingErrorSetsTheStatusBackForTheLauncher) {
    EXPECT_EXIT(mod_error_sets_the_status_back(), ::testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace zarnik
