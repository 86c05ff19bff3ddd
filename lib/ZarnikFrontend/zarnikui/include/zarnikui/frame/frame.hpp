#pragma once
// The UI's set-up, per-frame work and shut-down, which the renderer's hooks run: the engine
// context "main" in the UI state, SDL input forwarded through the hand-off queue and routed
// into the engine, controller buttons and the left stick turned into menu keys with auto-repeat,
// the switch between mouse mode and keyboard/controller navigation (with the focus and pointer
// changes that go with it), and the update and drawing of the shown contexts.
//
// Threads: set-up and shut-down run where the renderer sets up and shuts down; frames run on
// the presentation thread, which holds the UI mutex from the callback drain to the end of the
// drawing. Other threads reach the frame only through the queues of handoff.hpp.
#include <cstdint>
#include <functional>
#include <memory>

#include "uiengine/font_engine.hpp"
#include "uiengine/render_interface.hpp"
#include "uiengine/types.hpp"

namespace uiengine {
class Element;
}

namespace zarnikui {

// Set-up: a new UI state on the render interface (not owned; it outlives the UI) with the SDL
// system interface, the event-listener instancer, the fonts and the main context of that size
// in pixels; then the base style sheet and the program's own contexts (the launcher, the shared
// prompt, the assign-players modal and the settings modal). Null fonts load the UI's own
// (ui_fonts.hpp), which throws when no primary font was registered.
void set_up_ui(uiengine::RenderInterface* render, std::unique_ptr<uiengine::FontEngine> fonts,
               uiengine::Vector2i size);

// What a frame draws with: `start` begins the render interface's frame (before the engine
// renders), `end` finishes it onto the framebuffer. Either may be empty.
struct UiFrameTarget {
    int32_t width = 0;
    int32_t height = 0;
    std::function<void()> start;
    std::function<void()> end;
};
// One frame on the presentation thread; nothing is drawn when no context is shown.
void run_ui_frame(const UiFrameTarget& target);

// Shut-down: every context destroyed, the engine's debug overlay and the state dropped.
void shut_down_ui();

// Some shown context captures controller/keyboard input, or the mouse (false without a UI).
bool is_any_context_capturing_input();
bool is_any_context_capturing_mouse();
// The frame's mouse-mode and focus updates at once, as if the pointer had moved (the event
// handler calls it right after opening the quit prompt). Needs the UI state.
void activate_mouse_mode();
// The published mouse-mode flag: true until the first frame with pointer or navigation input
// decides, then whether the mouse is the active input. Any thread.
bool is_mouse_mode_active();
// The first element in tab order from `start` (itself included) with the "autofocus" attribute;
// the walk stops when it returns to where it began.
uiengine::Element* find_autofocus_element(uiengine::Element* start);

// The clock of key repeats, in 100-nanosecond ticks; tests set their own (null: the system clock).
void set_ui_clock_for_tests(int64_t (*clock)());
// Forgets the repeat, the size and the published flag (tests only).
void reset_ui_frame_for_tests();

} // namespace zarnikui
