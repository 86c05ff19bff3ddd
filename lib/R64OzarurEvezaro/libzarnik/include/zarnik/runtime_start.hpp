#pragma once
// The runtime's single entry point and the game's start.
//
// The host calls `zarnik_start` once, on the process's main thread, after its own start-up. It
// stores the callback sets, makes the window, opens the mods, reserves game memory, starts the
// "Game Start Thread" and pumps the host's events every millisecond until the exit flag is set;
// then it stops the runtime's threads in a fixed order and returns.
//
// The Game Start Thread starts the runtime's threads, then waits for the launcher's start
// request (zarnik::request_game_start) and runs `start_game`: the boot code mapped from the
// stored ROM, the boot parameters written, mods loaded, the heap and save memory set up and the
// game's entry function called. A start that fails before the entry runs (an unreadable stored
// ROM, a mod-loading error) sets the status back to waiting, so the launcher can offer it again.
#include <cstdint>
#include <string>
#include <vector>

#include "ozarur/callbacks.hpp"
#include "ozarur/game_context.hpp"
#include "zarnik/game_registry.hpp"

namespace zarnik {

void zarnik_start(const ozarur::ProjectVersion& version, ozarur::WindowHandle window, const ozarur::RspCallbacks& rsp,
                  const ozarur::RendererCallbacks& renderer, const ozarur::AudioCallbacks& audio,
                  const ozarur::InputCallbacks& input, const ozarur::GfxCallbacks& gfx,
                  const ozarur::EventsCallbacks& events, const ozarur::ErrorCallbacks& error,
                  const ozarur::ThreadsCallbacks& threads);

// One start attempt on the Game Start Thread: true when the thread has nothing more to do
// (the entry ran, or the program exits before any start), false when it must wait for the next
// start request.
bool start_game(uint8_t* rdram, ozarur::GameContext& context);

// Whether game threads may still run: once a game's entry has run, its threads live on until
// the process ends (they are parked, never joined), so game memory stays mapped and the host
// must end the process without running static destructors under them.
bool game_threads_may_run();

// Mod loading into game memory from `load_address` upward: the bytes used and one line per
// error. The loader is installed by the mod system; with none installed nothing is loaded.
struct ModLoadError {
    std::string mod_id;
    std::string error_text;
    std::string detail;
};
struct ModLoadResult {
    uint32_t used = 0;
    std::vector<ModLoadError> errors;
};
using ModLoader = ModLoadResult(const GameEntry& game, const std::string& game_mode_id, uint8_t* rdram,
                                uint32_t load_address);
void set_mod_loader(ModLoader* loader);

// The text shown after a failed mod load: "Error loading mods:\n\n" and one line per error.
std::string mod_load_error_text(const std::vector<ModLoadError>& errors);

inline constexpr uint32_t mod_load_address = 0x8100'0000u;

} // namespace zarnik
