#include "zarnik/game_start.hpp"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stdexcept>

#include "ozarur/game_context.hpp"
#include "ozarur/runtime_state.hpp"
#include "zarnik/game_registry.hpp"
#include "zarnik/mods/mod_context.hpp"
#include "zarnik/sections.hpp"

namespace zarnik {

namespace {
std::atomic<SaveType> g_save_type{SaveType::none};
}

void set_save_type(SaveType type) { g_save_type.store(type); }
SaveType get_save_type() { return g_save_type.load(); }
bool is_sram_save() { return is_sram_window_save(get_save_type()); }

void run_thread_function(uint8_t* rdram, uint32_t entry, uint32_t stack_pointer, uint32_t argument) {
    if (ozarur::exit_requested() && !ozarur::chosen_game_id()) {
        // The program is ending and its exit has cleared the choice: there is no game left to
        // run. The thread keeps its turn and waits for the process to end, as a game thread
        // blocked for good does.
        std::mutex never;
        std::condition_variable unreached;
        std::unique_lock lock(never);
        unreached.wait(lock, [] { return false; });
    }
    std::string game_id = ozarur::get_chosen_game_id();
    std::optional<GameEntry> game = find_game(game_id);
    if (!game) {
        throw std::out_of_range("no game registered under " + game_id);
    }
    ozarur::GameContext context;
    ozarur::reset_context(context);
    ozarur::set_gpr32(context, ozarur::reg::sp, stack_pointer);
    ozarur::set_gpr32(context, ozarur::reg::a0, argument);
    if (game->thread_start_callback != nullptr) {
        game->thread_start_callback(rdram, &context);
    }
    find_function_by_vram(entry)(rdram, &context);
}

void request_game_start(const std::string& game_id, const std::string& game_mode_id) {
    ozarur::set_start_request(game_id, game_mode_id);
    std::lock_guard lock(mods::mod_context_mutex());
    mods::mod_context().set_game_mode(game_mode_id);
}

} // namespace zarnik
