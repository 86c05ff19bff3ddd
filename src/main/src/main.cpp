// The program's entry: prepares the process, the audio output, the data folder and the stored
// ROM, hands the runtime its host callbacks and runs it until the program is to end. Every step
// runs once, on the main thread, in this order; later steps rely on earlier ones.
#include <SDL2/SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "gamecode/sections.hpp"
#include "ozarur/error.hpp"
#include "ozarur/platform/process.hpp"
#include "vessik/audio_output.hpp"
#include "vessik/data_folder.hpp"
#include "vessik/data_store.hpp"
#include "vessik/hitch_profiler.hpp"
#include "vessik/host_callbacks.hpp"
#include "vessik/host_window.hpp"
#include "vessik/input/bindings.hpp"
#include "vessik/input/control_profiles.hpp"
#include "vessik/input/player_controllers.hpp"
#include "vessik/input/ports.hpp"
#include "vessik/input_script.hpp"
#include "vessik/launcher.hpp"
#include "vessik/launcher_screen.hpp"
#include "vessik/progress/ghost_library.hpp"
#include "vessik/race/simulation.hpp"
#include "vessik/rom_import.hpp"
#include "vessik/startup_steps.hpp"
#include "vessik/version.hpp"
#include "zarnik/game_registry.hpp"
#include "zarnik/mod_wrappers.hpp"
#include "zarnik/runtime_start.hpp"
#include "zarnik/sections.hpp"
#include "zarnikinput/players.hpp"
#include "prism/interpreter/interpreter.hpp"
#include "zarnikui/frame/renderer_hooks.hpp"
#include "zarnikui/program_config.hpp"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    std::string version_text(vessik::program_version);
    std::optional<ozarur::ProjectVersion> version = vessik::parse_version(version_text);
    if (!version) {
        ozarur::show_error_message("Invalid version string: " + version_text);
        return 1;
    }
    std::vector<std::string> arguments(argv + 1, argv + argc);

    vessik::hitch_profiler_start();

    // The executable's folder is the working folder: the controller mappings, the UI's assets and
    // the portable-mode markers are found relative to it. Paths the user gave (ROM files, the
    // simulation data folder) still count from the folder the program was started in.
    std::error_code launch_error;
    fs::path launch_folder = fs::current_path(launch_error);
    fs::path executable = ozarur::platform::executable_path();
    if (!executable.empty()) {
        std::error_code ec;
        fs::current_path(executable.parent_path(), ec);
    }

    zarnikui::programconfig::set_program_name(std::string(vessik::program_name));
    zarnikui::programconfig::set_program_id(vessik::program_id);

    SDL_InitSubSystem(SDL_INIT_AUDIO);
    if (!vessik::open_audio_output(vessik::audio_device_rate)) {
        return 1;
    }
    vessik::load_controller_mappings("zarnikcontrollerdb.txt");

    fs::path sim_folder = vessik::sim_data_dir();
    if (!sim_folder.empty()) {
        sim_folder = launch_folder / sim_folder;
    }
    if (vessik::sim_enabled() && sim_folder.empty()) {
        std::fprintf(stderr, "VESSIK_SIM needs VESSIK_DATA_DIR (the run's own data folder)\n");
        return 1;
    }
    fs::path data_folder = !sim_folder.empty() ? sim_folder : vessik::choose_data_folder();
    // Made before anything is stored in it: the ROM import below is the first writer.
    vessik::prepare_data_folder(data_folder);
    zarnik::set_data_folder(data_folder);
    vessik::data_store_load_and_migrate();
    // The players' devices, bindings and control profiles live in the players document.
    vessik::input::load_profiles_file();
    vessik::input::load_player_controllers();
    vessik::input::load_bindings();

    for (const zarnik::GameEntry& entry : vessik::builtin_game_table()) {
        zarnik::register_game(entry);
    }
    const std::string game_id = vessik::builtin_game_table().front().game_id;
    zarnik::check_stored_roms();
    bool first_boot_test = !sim_folder.empty() && std::getenv("VESSIK_TEST_FIRST_BOOT") != nullptr;
    if (!zarnik::is_rom_valid(game_id) && !first_boot_test) {
        vessik::auto_import_rom(game_id, arguments, launch_folder);
    }

    zarnik::register_overlays(gamecode::game_overlay_config(), gamecode::game_overlays_by_index());
    zarnik::input::set_single_player_mode(true);

    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == "--input-script" && i + 1 < arguments.size()) {
            vessik::parse_input_script(arguments[++i]);
        } else if (arguments[i] == "--debug-rumble") {
            vessik::input::set_debug_rumble(true);
        }
    }
    if (vessik::sim_enabled()) {
        vessik::input::set_scripted_input_mode(true);
    }

    // The UI draws the launcher and runs its frame on the renderer's present thread.
    vessik::set_up_program_ui();
    Prism::setRenderHooks(zarnikui::init_ui_renderer, zarnikui::draw_ui_frame, zarnikui::deinit_ui_renderer);

    ozarur::RspCallbacks rsp{vessik::get_rsp_microcode_host};
    ozarur::RendererCallbacks renderer{vessik::create_render_context_host, nullptr};
    ozarur::AudioCallbacks audio{vessik::queue_game_samples, vessik::audio_frames_remaining,
                                 vessik::set_game_audio_rate};
    ozarur::InputCallbacks input{vessik::input::poll_input, vessik::get_input_host, vessik::input::set_port_rumble,
                                 vessik::connected_device_info_host};
    ozarur::GfxCallbacks gfx{vessik::create_gfx_sdl, vessik::create_window_sdl, vessik::pump_host_events};
    ozarur::EventsCallbacks events{vessik::vi_callback_host, nullptr};
    ozarur::ErrorCallbacks error{vessik::host_message_box};
    ozarur::ThreadsCallbacks threads{vessik::game_thread_name_host};

    vessik::register_texture_pack_types();

    zarnik::zarnik_start(*version, ozarur::no_window, rsp, renderer, audio, input, gfx, events, error, threads);

    // Settings and the mod list are written as they change; whatever is still queued (a change
    // within the mod list's quiet second) goes out now.
    vessik::data_store_flush();
    zarnik::flush_mod_list();
    // Ghosts kept in the last race may still be on their way to the disk.
    vessik::ghost::flush_saves(std::chrono::seconds(10));
    if (zarnik::game_threads_may_run()) {
        // The game's threads stay parked on game memory (and may still reach the audio output)
        // to the end: leave without closing the device or running static destructors under them.
        ozarur::platform::quick_exit(0);
    }
    vessik::close_audio_output();
    return 0;
}
