#pragma once
// The launcher's start-up side: the renderer-context factory, the texture-pack callbacks, and
// the launcher's per-frame step that starts the game by itself once its ROM is valid and the
// launch prewarm has finished (there is no start button).
//
// Its frame runs on the UI's thread from the launcher screen's update (launcher_screen.hpp); the
// state below is touched only there.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "ozarur/callbacks.hpp"
#include "ozarur/renderer.hpp"
#include "zarnik/game_registry.hpp"
#include "zarnik/mods/mod_context.hpp"

namespace vessik {

// RendererCallbacks.create_render_context, on the Gfx Thread.
void create_render_context_host(std::unique_ptr<ozarur::renderer::RendererContext>& out, uint8_t* rdram,
                                ozarur::WindowHandle window, bool developer_mode);

// The texture-pack content type ("prism.json") and its container (".prz").
void register_texture_pack_types();
void texture_pack_enabled_cb(zarnik::mods::ModContext& context, std::size_t mod);
void texture_pack_disabled_cb(zarnik::mods::ModContext& context, std::size_t mod);
void texture_pack_reordered_cb(zarnik::mods::ModContext& context);

// The progress bar's next value: it never moves backwards nor past the target, and once the
// prewarm is finished it fills in steps of at least 0.03.
float advance_progress(float shown, float target, bool finished_overall);

// One launcher frame.
void launcher_update();
// The user asks for the game again after a start that failed (a mod-loading error).
void launcher_request_start();

// What the launcher is doing, for tests and logs.
enum class LauncherPhase { waiting_for_rom, preparing, start_requested, start_failed };
LauncherPhase launcher_phase();
// The progress bar's shown value, 0 to 1.
float launcher_shown_progress();
// Starts over with another game in place of the built-in one (tests).
void reset_launcher_for_tests(const zarnik::GameEntry* game);

} // namespace vessik
