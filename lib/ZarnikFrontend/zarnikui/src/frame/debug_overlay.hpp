#pragma once
// The debug overlay that F8 toggles in debug mode: a small panel in a corner of the main engine
// context naming the element under the pointer, its id, its border box and the properties the
// cascade chose for it. It is a document of its own, made on first use; everything runs on the
// presentation thread under the UI mutex.
namespace uiengine {
class Context;
}

namespace zarnikui {

void toggle_debug_overlay(uiengine::Context& context);
bool is_debug_overlay_shown();
// Refreshes the panel's text while it is shown (once per frame, before the engine's update).
void update_debug_overlay(uiengine::Context& context);
// Shut-down: the panel's document goes with the context.
void close_debug_overlay(uiengine::Context& context);

} // namespace zarnikui
