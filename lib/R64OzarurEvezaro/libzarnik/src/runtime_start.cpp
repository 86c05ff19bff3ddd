// The runtime's start, the Game Start Thread and the stop.
#include "zarnik/runtime_start.hpp"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "ozarur/error.hpp"
#include "ozarur/events.hpp"
#include "ozarur/game_memory.hpp"
#include "ozarur/rsp.hpp"
#include "ozarur/runtime_state.hpp"
#include "ozarur/runtime_threads.hpp"
#include "ozarur/thread_entry.hpp"
#include "ozarur/threads.hpp"
#include "ozarur/timers.hpp"
#include "zarnik/cart_dma.hpp"
#include "zarnik/game_heap.hpp"
#include "zarnik/game_start.hpp"
#include "zarnik/mod_wrappers.hpp"
#include "zarnik/save_memory.hpp"
#include "zarnik/sections.hpp"

namespace zarnik {

namespace {

// The console's operating-system globals the boot code reads.
constexpr uint32_t boot_tv_type = 0x80000300;
constexpr uint32_t boot_rom_base = 0x80000308;
constexpr uint32_t boot_memory_size = 0x80000318;

constexpr uint32_t boot_code_rom = 0x1000;
constexpr uint32_t boot_code_size = 0x100000;

struct StartState {
    std::atomic<ModLoader*> mod_loader{nullptr};
    std::atomic<bool> entry_ran{false};
    std::atomic<bool> saving_started{false};
};
StartState g_start;

void game_start_thread_func(uint8_t* rdram, ozarur::WindowHandle window) {
    ozarur::set_host_thread_name("Game Start Thread");
    ozarur::start_runtime_threads(rdram, window);
    ozarur::GameContext context;
    ozarur::reset_context(context);
    while (!start_game(rdram, context)) {
    }
}

// A start that cannot go on: back to waiting, unless the program is ending anyway.
bool abandon_start() {
    if (ozarur::exit_requested()) {
        return true;
    }
    ozarur::reset_start_request();
    return false;
}

std::string mod_display_name(const std::string& mod_id) {
    auto [known, index] = find_mod(mod_id);
    return known ? mod_name_by_index(index) : mod_id;
}

} // namespace

void set_mod_loader(ModLoader* loader) { g_start.mod_loader.store(loader); }

bool game_threads_may_run() { return g_start.entry_ran.load(); }

std::string mod_load_error_text(const std::vector<ModLoadError>& errors) {
    std::string text = "Error loading mods:\n\n";
    for (const ModLoadError& error : errors) {
        text += mod_display_name(error.mod_id) + ": " + error.error_text;
        if (!error.detail.empty()) {
            text += " (" + error.detail + ")";
        }
        text += "\n";
    }
    return text;
}

bool start_game(uint8_t* rdram, ozarur::GameContext& context) {
    if (ozarur::wait_for_start_request() != ozarur::GameStatus::start_requested) {
        return true;
    }
    std::optional<std::string> game_id = ozarur::chosen_game_id();
    if (!game_id) {
        return abandon_start();  // an exit cleared the choice between the wake and here
    }
    // Copying boot code out of a ROM that is not there would run garbage: the start stops and
    // the launcher offers the ROM again.
    if (!load_stored_rom(*game_id)) {
        ozarur::show_error_message("Error opening stored ROM! Please restart this program.");
        return abandon_start();
    }
    std::optional<GameEntry> game = find_game(*game_id);
    if (!game || game->entry_function == nullptr) {
        ozarur::show_error_message("No game is registered under " + *game_id);
        return abandon_start();
    }
    uint32_t entry = uint32_t(game->entry_address);

    reset_code_sections();
    load_overlays(boot_code_rom, entry, boot_code_size);
    read_rom(rdram, int32_t(entry), rom_physical_base + boot_code_rom, boot_code_size);

    ozarur::set_fr_mode(context, false);
    context.fr_mode = 0;

    ozarur::game_word(rdram, boot_tv_type) = 1;
    ozarur::game_word(rdram, boot_rom_base) = 0xB000'0000u;
    ozarur::game_word(rdram, boot_memory_size) = ozarur::console_memory_size;

    if (game->pre_entry_callback != nullptr) {
        game->pre_entry_callback(rdram, &context);
    }

    uint32_t heap_start = mod_load_address;
    if (!game->mod_game_id.empty()) {
        ModLoadResult loaded;
        if (ModLoader* loader = g_start.mod_loader.load()) {
            std::lock_guard lock(mods::mod_context_mutex());
            loaded = loader(*game, ozarur::get_game_mode_id(), rdram, mod_load_address);
        }
        if (!loaded.errors.empty()) {
            ozarur::show_error_message(mod_load_error_text(loaded.errors));
            return abandon_start();
        }
        heap_start += loaded.used;
    }

    init_heap(rdram, heap_start);
    set_save_type(game->save_type);
    init_saving(rdram, *game_id);
    g_start.saving_started = true;

    // From here the game's threads exist and live until the process ends.
    g_start.entry_ran = true;
    game->entry_function(rdram, &context);
    return true;
}

void zarnik_start(const ozarur::ProjectVersion& version, ozarur::WindowHandle window, const ozarur::RspCallbacks& rsp,
                  const ozarur::RendererCallbacks& renderer, const ozarur::AudioCallbacks& audio,
                  const ozarur::InputCallbacks& input, const ozarur::GfxCallbacks& gfx,
                  const ozarur::EventsCallbacks& events, const ozarur::ErrorCallbacks& error,
                  const ozarur::ThreadsCallbacks& threads) {
    ozarur::set_project_version(version);
    check_stored_roms();

    ozarur::set_rsp_callbacks(rsp);
    ozarur::set_callbacks(ozarur::RuntimeRspCallbacks{ozarur::rsp::init_rsp_tables, ozarur::rsp::run_rsp_task},
                          renderer, audio, input, events, error, threads);
    ozarur::set_gfx_callbacks(gfx);
    ozarur::set_thread_entry_runner(run_thread_function);

    void* gfx_data = gfx.create_gfx != nullptr ? gfx.create_gfx() : nullptr;
    if (window == ozarur::no_window && gfx.create_window != nullptr) {
        window = gfx.create_window(gfx_data);
    }

    // A data folder that cannot take the mods folders leaves the game without mods, not the
    // program without a start.
    try {
        init_mod_folders();
        open_mods();
    } catch (const std::filesystem::filesystem_error& e) {
        ozarur::show_error_message(std::string("Could not prepare the mods folder: ") + e.what());
    }

    uint8_t* rdram = ozarur::reserve_game_memory();
    if (rdram == nullptr) {
        ozarur::show_error_message("Failed to allocate memory!");
        return;
    }
    register_memory_exports();

    std::thread game_start_thread(game_start_thread_func, rdram, window);

    while (!ozarur::exit_requested()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (gfx.update_gfx != nullptr) {
            gfx.update_gfx(gfx_data);
        }
    }

    // The Gfx Thread shuts the renderer down only after this signal.
    ozarur::signal_stop_semaphore();
    game_start_thread.join();
    ozarur::join_event_threads();
    ozarur::join_thread_cleanup();
    if (g_start.saving_started) {
        join_saving_thread();
    }
    // The Timer Thread posts into the host-message queue: stopped here so that nothing of the
    // runtime outlives this call but the parked game threads.
    ozarur::stop_timer_thread();
    // Parked game threads (and the idle loop) still hold pointers into game memory: once a
    // game ran, the memory stays mapped until the process ends.
    if (!game_threads_may_run() && !ozarur::release_game_memory(rdram)) {
        std::printf("Failed to free rdram\n");
    }
}

} // namespace zarnik
