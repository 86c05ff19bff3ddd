#pragma once
// The UI's one state: the engine context "main" in which every UI context's document lives,
// the interfaces it draws and measures with, the list of shown contexts and the input-mode
// fields of the frame. Made when the renderer's device exists and dropped at its shut-down;
// the UI mutex guards it.
//
// Lock order: g_ui_mutex before a UI context's mutex. Operations that take the UI mutex while
// the calling thread has a context open (showing and hiding) close that context first and
// reopen it afterwards. The engine itself is not thread-safe: the main context and its
// documents are touched only under these locks.
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "uiengine/context.hpp"
#include "uiengine/factory.hpp"
#include "uiengine/font_engine.hpp"
#include "uiengine/render_interface.hpp"
#include "uiengine/system_interface.hpp"
#include "zarnikui/core/handles.hpp"

namespace zarnikui {

struct ShownContext {
    ContextId id;
    uiengine::ElementDocument* document = nullptr;
};

struct UiState {
    // The frame's input mode (see the frame loop).
    bool mouse_mode_changed = false;
    // Oldest first; the last entry is the topmost.
    std::vector<ShownContext> shown;
    bool mouse_mode_known = false;
    bool mouse_active = false;
    bool controller_navigation = false;
    bool stick_held[2] = {false, false};
    int32_t last_pointer_x = 0;
    int32_t last_pointer_y = 0;

    std::unique_ptr<uiengine::SystemInterface> system_interface;
    // Owns every listener made for inline event attributes; goes after the context.
    std::unique_ptr<uiengine::EventListenerInstancer> listener_instancer;
    // Not owned: the renderer's (or a test's rasteriser) outlives the state.
    uiengine::RenderInterface* render_interface = nullptr;
    std::unique_ptr<uiengine::FontEngine> fonts;
    // Declared last: it goes first, while the interfaces it uses still stand.
    std::unique_ptr<uiengine::Context> context;
};

// Recursive: the frame holds it while it calls the queries below, showing, hiding and element
// code, which take it again.
extern std::recursive_mutex g_ui_mutex;

// Null before set-up and after shut-down. Read it under g_ui_mutex, or without where only its
// existence matters.
UiState* get_ui_state();

// Set-up (the renderer's set-up hook): a new state with the engine's default system interface,
// the render interface and the fonts, and the main engine context of that size in pixels.
// Swapped in without the UI mutex; a previous state is destroyed afterwards.
void set_up_ui_state(uiengine::RenderInterface* render, std::unique_ptr<uiengine::FontEngine> fonts,
                     uiengine::Vector2i size);
// The same with the program's system interface and listener instancer (the frame's set-up).
void set_up_ui_state(uiengine::RenderInterface* render, std::unique_ptr<uiengine::FontEngine> fonts,
                     uiengine::Vector2i size, std::unique_ptr<uiengine::SystemInterface> system,
                     std::unique_ptr<uiengine::EventListenerInstancer> listeners);
// Shut-down (the renderer's shut-down hook): every context is destroyed, then the state.
void shut_down_ui_state();

// A new empty document ("body") in the main context, or null without a state.
uiengine::ElementDocument* create_empty_document();
// Hides every shown document, in the order shown, and empties the list.
void hide_all_contexts();
bool is_context_shown(ContextId context);
// The topmost shown context that captures the mouse (none without one).
ContextId topmost_mouse_capturing_context();
bool is_any_context_shown();
// The frame's input mode: menus driven by a controller (false without a UI). The frame sets
// it as input arrives; prompts show that device's bindings.
bool is_controller_navigation_active();
void set_controller_navigation_active(bool active);
// Puts a context on top of the shown list and shows its document, focusing its autofocus element
// unless the mouse is the active input; hiding takes every entry of it off and gives the focus
// back to the topmost mouse-capturing context that remains. Both close the calling thread's
// open context around their work. A context shown twice is reported ("Attemped to show the same
// context twice") and listed twice; hiding one that is not shown is reported ("Attemped to hide
// a context that isn't shown") and its document is hidden anyway. A handle that does not
// resolve is ignored.
void show_context(ContextId context);
void hide_context(ContextId context);

} // namespace zarnikui
