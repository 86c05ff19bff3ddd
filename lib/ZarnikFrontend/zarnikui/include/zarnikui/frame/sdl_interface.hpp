#pragma once
// The glue between SDL2 and the UI engine: the engine's system interface on SDL (time, system
// cursors, clipboard), the translation of SDL's window, key, mouse and text events into input of
// an engine context, and the tab-order focus search that the frame uses to pick an element to
// focus. All of it runs where the engine runs: on the presentation thread, under the UI mutex.
#include <SDL2/SDL_events.h>
#include <SDL2/SDL_keycode.h>

#include <string>

#include "uiengine/input.hpp"
#include "uiengine/system_interface.hpp"

struct SDL_Cursor;

namespace uiengine {
class Context;
class Element;
}

namespace zarnikui {

class SystemInterface_SDL : public uiengine::SystemInterface {
public:
    SystemInterface_SDL();
    ~SystemInterface_SDL() override;
    SystemInterface_SDL(const SystemInterface_SDL&) = delete;
    SystemInterface_SDL& operator=(const SystemInterface_SDL&) = delete;

    // Seconds since the first call in this process (SDL's performance counter).
    double GetElapsedTime() override;
    // An unknown name keeps the current cursor; a cursor SDL could not make is never set.
    void SetMouseCursor(const std::string& cursor_name) override;
    void SetClipboardText(const std::string& text) override;
    void GetClipboardText(std::string& text) override;

    // The cursor a name selects, or null when the name selects none (tests).
    SDL_Cursor* cursor_for_name(const std::string& cursor_name) const;

private:
    SDL_Cursor* cursor_default_ = nullptr;
    SDL_Cursor* cursor_move_ = nullptr;
    SDL_Cursor* cursor_pointer_ = nullptr;
    SDL_Cursor* cursor_resize_ = nullptr;
    SDL_Cursor* cursor_cross_ = nullptr;
    SDL_Cursor* cursor_text_ = nullptr;
    SDL_Cursor* cursor_unavailable_ = nullptr;
};

// Feeds one SDL event to the context. True when the engine did not consume it (and for every
// event that is not handled).
bool sdl_input_event_handler(uiengine::Context& context, const SDL_Event& event);
// KI_UNKNOWN for a key the engine has no identifier for.
uiengine::Input::KeyIdentifier sdl_convert_key(SDL_Keycode key);
// Ctrl, Shift, Alt, Caps Lock and Num Lock of an SDL modifier state; GUI and Scroll Lock are left out.
int sdl_convert_modifiers(SDL_Keymod state);
// SDL's left, right and middle buttons to the engine's 0, 1 and 2; any other to 3.
int sdl_convert_mouse_button(uint8_t button);

// The tab-order search: an element takes tab focus when it is visible, its "focus" is not none
// and its "tab-index" is auto. A hidden subtree, or one whose root has focus none, is skipped
// whole. find_next_tab_element wraps around at the document's ends; null when nothing can take
// focus. Nothing is focused here.
uiengine::Element* search_focus_subtree(uiengine::Element* element, bool forward);
uiengine::Element* find_next_tab_element(uiengine::Element* current, bool forward);

} // namespace zarnikui
