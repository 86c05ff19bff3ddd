// The engine's system interface on SDL, SDL event translation and the tab-order search.
#include "zarnikui/frame/sdl_interface.hpp"

#include <SDL2/SDL.h>

#include <atomic>

#include "uiengine/context.hpp"
#include "uiengine/document.hpp"
#include "uiengine/element.hpp"

namespace zarnikui {

namespace KI = uiengine::Input;

namespace {

// The time base is process-wide: every interface made later counts from the same start.
std::atomic<uint64_t> time_base{0};
std::atomic<bool> time_base_set{false};

bool starts_with(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

} // namespace

SystemInterface_SDL::SystemInterface_SDL()
    : cursor_default_(SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW)),
      cursor_move_(SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_SIZEALL)),
      cursor_pointer_(SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_HAND)),
      cursor_resize_(SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_SIZENWSE)),
      cursor_cross_(SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_CROSSHAIR)),
      cursor_text_(SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_IBEAM)),
      cursor_unavailable_(SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_NO)) {}

SystemInterface_SDL::~SystemInterface_SDL() {
    for (SDL_Cursor* c : {cursor_default_, cursor_move_, cursor_pointer_, cursor_resize_, cursor_cross_, cursor_text_,
                          cursor_unavailable_}) {
        if (c != nullptr) SDL_FreeCursor(c);
    }
}

double SystemInterface_SDL::GetElapsedTime() {
    uint64_t now = SDL_GetPerformanceCounter();
    if (!time_base_set.load()) {
        uint64_t expected = 0;
        time_base.compare_exchange_strong(expected, now);
        time_base_set.store(true);
    }
    return static_cast<double>(now - time_base.load()) / static_cast<double>(SDL_GetPerformanceFrequency());
}

SDL_Cursor* SystemInterface_SDL::cursor_for_name(const std::string& name) const {
    if (name.empty() || name == "arrow") return cursor_default_;
    if (name == "move") return cursor_move_;
    if (name == "cross") return cursor_cross_;
    if (name == "resize") return cursor_resize_;
    if (name == "pointer") return cursor_pointer_;
    if (name == "text") return cursor_text_;
    if (name == "unavailable") return cursor_unavailable_;
    if (starts_with(name, "rmlui-scroll")) return cursor_move_;
    return nullptr;
}

void SystemInterface_SDL::SetMouseCursor(const std::string& cursor_name) {
    if (SDL_Cursor* cursor = cursor_for_name(cursor_name)) SDL_SetCursor(cursor);
}

void SystemInterface_SDL::SetClipboardText(const std::string& text) { SDL_SetClipboardText(text.c_str()); }

void SystemInterface_SDL::GetClipboardText(std::string& text) {
    char* clip = SDL_GetClipboardText();
    text = clip != nullptr ? clip : "";
    SDL_free(clip);
}

int sdl_convert_modifiers(SDL_Keymod state) {
    int m = 0;
    if (state & KMOD_CTRL) m |= KI::KM_CTRL;
    if (state & KMOD_SHIFT) m |= KI::KM_SHIFT;
    if (state & KMOD_ALT) m |= KI::KM_ALT;
    if (state & KMOD_CAPS) m |= KI::KM_CAPSLOCK;
    if (state & KMOD_NUM) m |= KI::KM_NUMLOCK;
    return m;
}

int sdl_convert_mouse_button(uint8_t button) {
    switch (button) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    default: return 3;
    }
}

KI::KeyIdentifier sdl_convert_key(SDL_Keycode key) {
    if (key >= SDLK_0 && key <= SDLK_9) return KI::KeyIdentifier(KI::KI_0 + (key - SDLK_0));
    if (key >= SDLK_a && key <= SDLK_z) return KI::KeyIdentifier(KI::KI_A + (key - SDLK_a));
    if (key >= SDLK_F1 && key <= SDLK_F12) return KI::KeyIdentifier(KI::KI_F1 + (key - SDLK_F1));
    if (key >= SDLK_F13 && key <= SDLK_F15) return KI::KeyIdentifier(KI::KI_F13 + (key - SDLK_F13));
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return KI::KeyIdentifier(KI::KI_NUMPAD1 + (key - SDLK_KP_1));
    switch (key) {
    case SDLK_BACKSPACE: return KI::KI_BACK;
    case SDLK_TAB: return KI::KI_TAB;
    case SDLK_RETURN: return KI::KI_RETURN;
    case SDLK_ESCAPE: return KI::KI_ESCAPE;
    case SDLK_SPACE: return KI::KI_SPACE;
    case SDLK_QUOTEDBL: return KI::KI_OEM_7;
    case SDLK_PLUS: return KI::KI_OEM_PLUS;
    case SDLK_COMMA: return KI::KI_OEM_COMMA;
    case SDLK_MINUS: return KI::KI_OEM_MINUS;
    case SDLK_PERIOD: return KI::KI_OEM_PERIOD;
    case SDLK_SLASH: return KI::KI_OEM_2;
    case SDLK_SEMICOLON: return KI::KI_OEM_1;
    case SDLK_LEFTBRACKET: return KI::KI_OEM_4;
    case SDLK_BACKSLASH: return KI::KI_OEM_5;
    case SDLK_RIGHTBRACKET: return KI::KI_OEM_6;
    case SDLK_BACKQUOTE: return KI::KI_OEM_3;
    case SDLK_DELETE: return KI::KI_DELETE;
    case SDLK_CAPSLOCK: return KI::KI_CAPITAL;
    case SDLK_SCROLLLOCK: return KI::KI_SCROLL;
    case SDLK_PAUSE: return KI::KI_PAUSE;
    case SDLK_INSERT: return KI::KI_INSERT;
    case SDLK_HOME: return KI::KI_HOME;
    case SDLK_PAGEUP: return KI::KI_PRIOR;
    case SDLK_END: return KI::KI_END;
    case SDLK_PAGEDOWN: return KI::KI_NEXT;
    case SDLK_RIGHT: return KI::KI_RIGHT;
    case SDLK_LEFT: return KI::KI_LEFT;
    case SDLK_DOWN: return KI::KI_DOWN;
    case SDLK_UP: return KI::KI_UP;
    case SDLK_NUMLOCKCLEAR: return KI::KI_NUMLOCK;
    case SDLK_KP_DIVIDE: return KI::KI_DIVIDE;
    case SDLK_KP_MULTIPLY: return KI::KI_MULTIPLY;
    case SDLK_KP_MINUS: return KI::KI_SUBTRACT;
    case SDLK_KP_PLUS: return KI::KI_ADD;
    case SDLK_KP_ENTER: return KI::KI_NUMPADENTER;
    case SDLK_KP_0: return KI::KI_NUMPAD0;
    case SDLK_KP_PERIOD: return KI::KI_DECIMAL;
    case SDLK_KP_EQUALS: return KI::KI_OEM_NEC_EQUAL;
    case SDLK_HELP: return KI::KI_HELP;
    case SDLK_CLEAR: return KI::KI_CLEAR;
    case SDLK_LCTRL: return KI::KI_LCONTROL;
    case SDLK_RCTRL: return KI::KI_RCONTROL;
    case SDLK_LSHIFT: return KI::KI_LSHIFT;
    case SDLK_RSHIFT: return KI::KI_RSHIFT;
    case SDLK_LALT: return KI::KI_LMENU;
    case SDLK_RALT: return KI::KI_RMENU;
    case SDLK_LGUI: return KI::KI_LMETA;
    case SDLK_RGUI: return KI::KI_RMETA;
    default: return KI::KI_UNKNOWN;
    }
}

bool sdl_input_event_handler(uiengine::Context& context, const SDL_Event& event) {
    int modifiers = sdl_convert_modifiers(SDL_GetModState());
    switch (event.type) {
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            context.SetDimensions({event.window.data1, event.window.data2});
        } else if (event.window.event == SDL_WINDOWEVENT_LEAVE) {
            context.ProcessMouseLeave();
        }
        return true;
    case SDL_KEYDOWN: {
        SDL_Keycode sym = event.key.keysym.sym;
        bool result = context.ProcessKeyDown(sdl_convert_key(sym), modifiers);
        if (sym == SDLK_RETURN || sym == SDLK_KP_ENTER) {
            // Both calls run: a consumed key still types its newline.
            bool text = context.ProcessTextInput("\n");
            result = result && text;
        }
        return result;
    }
    case SDL_KEYUP: return context.ProcessKeyUp(sdl_convert_key(event.key.keysym.sym), modifiers);
    case SDL_TEXTINPUT: return context.ProcessTextInput(event.text.text);
    case SDL_MOUSEMOTION: return context.ProcessMouseMove(event.motion.x, event.motion.y, modifiers);
    case SDL_MOUSEBUTTONDOWN: {
        bool result = context.ProcessMouseButtonDown(sdl_convert_mouse_button(event.button.button), modifiers);
        SDL_CaptureMouse(SDL_TRUE);
        return result;
    }
    case SDL_MOUSEBUTTONUP:
        SDL_CaptureMouse(SDL_FALSE);
        return context.ProcessMouseButtonUp(sdl_convert_mouse_button(event.button.button), modifiers);
    case SDL_MOUSEWHEEL: return context.ProcessMouseWheel(-static_cast<float>(event.wheel.y), modifiers);
    default: return true;
    }
}

namespace {

bool takes_tab_focus(const uiengine::Element* e) { return e->IsVisible() && e->GetComputedValues().focus; }

} // namespace

uiengine::Element* search_focus_subtree(uiengine::Element* element, bool forward) {
    if (element == nullptr || !takes_tab_focus(element)) return nullptr;
    if (element->GetComputedValues().tab_index_auto) return element;
    int n = element->GetNumChildren();
    for (int i = 0; i < n; ++i) {
        if (uiengine::Element* hit = search_focus_subtree(element->GetChild(forward ? i : n - 1 - i), forward)) {
            return hit;
        }
    }
    return nullptr;
}

uiengine::Element* find_next_tab_element(uiengine::Element* current, bool forward) {
    if (current == nullptr) return nullptr;
    uiengine::Element* document = current->GetOwnerDocument();
    if (document == nullptr) document = current;  // the document itself
    if (forward) {
        for (int i = 0; i < current->GetNumChildren(); ++i) {
            if (uiengine::Element* hit = search_focus_subtree(current->GetChild(i), true)) return hit;
        }
    }
    uiengine::Element* child = current;
    uiengine::Element* parent = current->GetParentNode();
    while (child != document && parent != nullptr) {
        int n = parent->GetNumChildren();
        bool passed = false;
        for (int k = 0; k < n; ++k) {
            uiengine::Element* sibling = parent->GetChild(forward ? k : n - 1 - k);
            if (passed) {
                if (uiengine::Element* hit = search_focus_subtree(sibling, forward)) return hit;
            } else if (sibling == child) {
                passed = true;
            }
        }
        child = parent;
        parent = parent->GetParentNode();
    }
    if (current != document && takes_tab_focus(document) && document->GetComputedValues().tab_index_auto) {
        return document;
    }
    int n = document->GetNumChildren();
    for (int k = 0; k < n; ++k) {
        if (uiengine::Element* hit = search_focus_subtree(document->GetChild(forward ? k : n - 1 - k), forward)) {
            return hit;
        }
    }
    return nullptr;
}

} // namespace zarnikui
