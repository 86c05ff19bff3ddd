#include "vessik/launcher.hpp"

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "ozarur/runtime_state.hpp"
#include "prism/directories.hpp"
#include "prism/placeholder_context.hpp"
#include "vessik/host_callbacks.hpp"
#include "vessik/host_window.hpp"
#include "vessik/race/simulation.hpp"
#include "vessik/textures/texture_tools.hpp"
#include "vessik/tracks/prewarm.hpp"
#include "zarnik/game_registry.hpp"
#include "zarnik/game_start.hpp"
#include "zarnik/mod_wrappers.hpp"
#include "zarnikui/mod_api_state.hpp"

namespace vessik {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr auto font_pack_grace = std::chrono::seconds(2);

struct Launcher {
    const zarnik::GameEntry* game = nullptr;  // the built-in game unless a test set one
    LauncherPhase phase = LauncherPhase::waiting_for_rom;
    bool rom_checked = false;
    fs::file_time_type last_rom_write{};
    bool have_rom_write = false;
    float shown_progress = 0.0f;
    bool ready_seen = false;
    Clock::time_point ready_time{};
};
Launcher g_launcher;

const zarnik::GameEntry& game() {
    return g_launcher.game != nullptr ? *g_launcher.game : builtin_game_table().front();
}

// The stored ROM is re-tested only when its file's write time changes.
bool stored_rom_became_valid() {
    std::error_code ec;
    fs::file_time_type written = fs::last_write_time(zarnik::stored_rom_path(game()), ec);
    if (ec || (g_launcher.have_rom_write && written == g_launcher.last_rom_write)) {
        return false;
    }
    g_launcher.last_rom_write = written;
    g_launcher.have_rom_write = true;
    zarnik::check_stored_roms();
    return zarnik::verify_stored_rom(game());
}

bool font_pack_ready() { return true; }  // no high-resolution font pack yet

} // namespace

void create_render_context_host(std::unique_ptr<ozarur::renderer::RendererContext>& out, uint8_t* rdram,
                                ozarur::WindowHandle window, bool developer_mode) {
    set_host_rdram(rdram);
    set_texture_tools_rdram(rdram);
    fs::path data = zarnik::get_data_folder();
    Prism::setShaderCacheDirectory(data / "shader_cache");
    Prism::setDataDirectory(data);
    // Frames go to the window's swap chain when it was made with Vulkan; in simulation mode a
    // hidden window gets its frames drawn on the CPU.
    Prism::PresentSettings present;
    SDL_Window* sdl_window = main_window();
    if (sdl_window != nullptr && (SDL_GetWindowFlags(sdl_window) & SDL_WINDOW_VULKAN) != 0) {
        present.window = sdl_window;
    }
    present.software = sim_enabled() && std::getenv("VESSIK_SIM_SHOW") == nullptr;
    Prism::setPresentSettings(present);
    Prism::create_render_context(out, rdram, window, developer_mode);
}

// Each would tell the renderer about the pack and ask the texture deriver for a new pass;
// neither draws textures yet, so the packs are only registered as mods.
void texture_pack_enabled_cb(zarnik::mods::ModContext&, std::size_t) {}
void texture_pack_disabled_cb(zarnik::mods::ModContext&, std::size_t) {}
void texture_pack_reordered_cb(zarnik::mods::ModContext&) {}

void register_texture_pack_types() {
    zarnik::mods::ModContentType type;
    type.content_filename = "prism.json";
    type.allow_runtime_toggle = true;
    type.on_enabled = texture_pack_enabled_cb;
    type.on_disabled = texture_pack_disabled_cb;
    type.on_reordered = texture_pack_reordered_cb;
    std::size_t index = zarnik::register_mod_content_type(type);
    zarnik::register_mod_container_type("prz", {index}, false);
}

float advance_progress(float shown, float target, bool finished_overall) {
    if (shown >= target) {
        return shown;
    }
    float k = finished_overall ? 0.18f : 0.12f;
    float s = finished_overall ? 0.03f : 0.004f;
    return std::min(shown + std::max(k * (target - shown), s), target);
}

void launcher_update() {
    Launcher& l = g_launcher;
    switch (l.phase) {
    case LauncherPhase::start_requested:
        // A start that failed before the game ran sets the status back: the launcher returns
        // instead of leaving an empty screen.
        if (!ozarur::is_game_started() && !ozarur::exit_requested()) {
            l.rom_checked = false;
            l.have_rom_write = false;
            l.phase = zarnik::verify_stored_rom(game()) ? LauncherPhase::start_failed : LauncherPhase::waiting_for_rom;
            std::printf("[launcher] the game did not start\n");
            std::fflush(stdout);
        }
        return;
    case LauncherPhase::start_failed:
        // Waits for the user's choice; a start asked for through the launcher's entry is
        // followed like its own, so a second failure brings the launcher back again.
        if (ozarur::is_game_started()) {
            l.phase = LauncherPhase::start_requested;
        }
        return;
    case LauncherPhase::waiting_for_rom:
        if (!l.rom_checked) {
            l.rom_checked = true;
            if (zarnik::is_rom_valid(game().game_id) && zarnik::verify_stored_rom(game())) {
                l.phase = LauncherPhase::preparing;
                break;
            }
        }
        if (!stored_rom_became_valid()) {
            return;
        }
        l.phase = LauncherPhase::preparing;
        break;
    case LauncherPhase::preparing:
        break;
    }

    prewarm::start(game().game_id);
    bool finished_overall = prewarm::is_finished();
    prewarm::Status status = prewarm::get_status();
    float target = finished_overall || status.finished ? 1.0f : status.progress;
    l.shown_progress = advance_progress(l.shown_progress, target, finished_overall);
    if (!finished_overall || l.shown_progress < 1.0f) {
        return;
    }
    auto now = Clock::now();
    if (!l.ready_seen) {
        l.ready_seen = true;
        l.ready_time = now;
    }
    if (!font_pack_ready() && now - l.ready_time < font_pack_grace) {
        return;
    }
    l.phase = LauncherPhase::start_requested;
    zarnikui::update_game_mod_id(game().mod_game_id);
    zarnik::request_game_start(game().game_id, "");
}

void launcher_request_start() {
    if (g_launcher.phase == LauncherPhase::start_failed) {
        g_launcher.phase = LauncherPhase::start_requested;
        zarnik::request_game_start(game().game_id, "");
    }
}

LauncherPhase launcher_phase() { return g_launcher.phase; }
float launcher_shown_progress() { return g_launcher.shown_progress; }
void reset_launcher_for_tests(const zarnik::GameEntry* game) {
    g_launcher = Launcher{};
    g_launcher.game = game;
}

} // namespace vessik
