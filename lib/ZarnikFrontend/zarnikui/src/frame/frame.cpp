// The UI frame: set-up, the per-frame routing of forwarded SDL input, menu keys from controller
// buttons and the left stick, mouse and navigation modes, and the drawing of shown contexts.
#include "zarnikui/frame/frame.hpp"

#include <SDL2/SDL.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "debug_overlay.hpp"
#include "ozarur/runtime_state.hpp"
#include "uiengine/context.hpp"
#include "uiengine/document.hpp"
#include "uiengine/factory.hpp"
#include "zarnikinput/events.hpp"
#include "zarnikinput/game_input.hpp"
#include "zarnikinput/players.hpp"
#include "zarnikinput/profiles.hpp"
#include "zarnikinput/controller_identity.hpp"
#include "zarnikui/config/config_modal.hpp"
#include "zarnikui/config/settings.hpp"
#include "zarnikui/app_folder.hpp"
#include "zarnikui/core/base_styles.hpp"
#include "zarnikui/core/color_parser.hpp"
#include "zarnikui/core/document.hpp"
#include "zarnikui/core/menu_keys.hpp"
#include "zarnikui/core/ui_context.hpp"
#include "zarnikui/core/ui_state.hpp"
#include "zarnikui/frame/event_listeners.hpp"
#include "zarnikui/frame/handoff.hpp"
#include "zarnikui/frame/sdl_interface.hpp"
#include "zarnikui/launcher/assign_players_modal.hpp"
#include "zarnikui/launcher/launcher.hpp"
#include "zarnikui/message_box.hpp"
#include "zarnikui/mod_ui/prompt.hpp"
#include "zarnikui/ui_fonts.hpp"

namespace zarnikui {

namespace {

using zarnik::input::InputDevice;
using zarnik::input::InputType;
using zarnikinput::GameInput;

constexpr int64_t ticks_per_second = 10'000'000;  // 100 ns
constexpr int64_t repeat_delay = ticks_per_second / 2;
constexpr int64_t repeat_interval = ticks_per_second / 20;

struct FrameState {
    SDL_Keycode repeat_key = 0;
    int64_t repeat_deadline = 0;
    bool hint_applied = false;
    bool last_background_input = false;
    uiengine::Vector2i last_size{0, 0};
};
FrameState g_frame;
std::atomic<int> g_mouse_mode_published{1};
std::atomic<int64_t (*)()> g_clock{nullptr};

int64_t now_ticks() {
    if (auto clock = g_clock.load()) return clock();
    using namespace std::chrono;
    return duration_cast<duration<int64_t, std::ratio<1, ticks_per_second>>>(system_clock::now().time_since_epoch())
        .count();
}

// Settings may be missing (a UI without the general tab): off.
bool read_setting(bool (*getter)()) {
    try {
        return getter();
    } catch (const std::exception&) {
        return false;
    }
}

bool binding_matches(int32_t profile, GameInput input, int32_t button) {
    for (uint64_t slot = 0; slot < 2; ++slot) {
        zarnik::input::InputField field = zarnik::input::get_input_binding(profile, input, slot);
        if (field.input_type != InputType::None && field.input_id == button) return true;
    }
    return false;
}

// Menu keys come from player 0's controller bindings; the D-pad always gives the arrows.
SDL_Keycode key_for_button(int32_t button) {
    int32_t profile = zarnik::input::get_player_profile_index(0, InputDevice::Controller);
    if (profile < 0) profile = zarnik::input::get_sp_controller_profile_index();
    for (const MenuKey& row : menu_key_table()) {
        if (binding_matches(profile, row.input, button)) return row.sdl_keycode;
    }
    switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return SDLK_UP;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return SDLK_DOWN;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return SDLK_LEFT;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return SDLK_RIGHT;
    default: return 0;
    }
}

void send_key(uiengine::Context& context, SDL_Keycode key) {
    uiengine::Input::KeyIdentifier id = sdl_convert_key(key);
    if (id == uiengine::Input::KI_UNKNOWN) {
        id = key >= SDLK_F15 && key <= SDLK_F24 ? uiengine::Input::KeyIdentifier(uiengine::Input::KI_F15 + (key - SDLK_F15))
                                                : uiengine::Input::KI_UNKNOWN;
    }
    context.ProcessKeyDown(id, 0);
}

SDL_Keycode stick_key(int axis, float value) {
    if (axis == 1) return value < 0 ? SDLK_UP : SDLK_DOWN;
    return value < 0 ? SDLK_LEFT : SDLK_RIGHT;
}

// The profile whose TOGGLE_MENU opens the settings modal: the single-player controller profile,
// or the one assigned to the controller that sent the press.
bool is_toggle_menu_button(const SDL_ControllerButtonEvent& event) {
    int32_t profile;
    if (zarnik::input::is_single_player_mode()) {
        profile = zarnik::input::get_sp_controller_profile_index();
    } else {
        SDL_GameController* controller = zarnik::input::get_controller_by_instance_id(event.which);
        profile = controller != nullptr ? zarnik::input::get_controller_profile_index(controller) : -1;
    }
    return binding_matches(profile, GameInput::TOGGLE_MENU, event.button);
}

bool is_tab_stop(Element* element) { return element != nullptr && element->get_focus_state() == FocusState::TabStop; }

void update_mouse_mode(UiState& state, bool pointer_input, bool navigation_input) {
    state.mouse_mode_changed = false;
    if (navigation_input) {
        if (state.mouse_active) {
            state.mouse_active = false;
            state.mouse_mode_changed = true;
        }
        state.mouse_mode_known = true;
    } else if (pointer_input) {
        if (!state.mouse_active) {
            state.mouse_active = true;
            state.mouse_mode_changed = true;
        }
        state.mouse_mode_known = true;
    }
    if (state.mouse_mode_known) g_mouse_mode_published.store(state.mouse_active ? 1 : 0);
    ContextId top = topmost_mouse_capturing_context();
    uiengine::ElementDocument* document = top.is_none() ? nullptr : top.get_document();
    if (document == nullptr) return;
    if (uiengine::Element* window = document->GetElementById("window")) {
        bool has = window->HasAttribute("mouse-active");
        if (state.mouse_active && !has) {
            window->SetAttribute("mouse-active", true);
        } else if (!state.mouse_active && has) {
            window->RemoveAttribute("mouse-active");
        }
    }
}

void update_focus(UiState& state, bool navigation_input) {
    ContextId top = topmost_mouse_capturing_context();
    uiengine::ElementDocument* document = top.is_none() ? nullptr : top.get_document();
    if (document == nullptr) return;
    if (!navigation_input && !state.controller_navigation) {
        if (state.mouse_active && state.mouse_mode_changed) {
            if (uiengine::Element* focused = state.context->GetFocusElement()) {
                if (focused->GetOwnerDocument() == document) focused->Blur();
            }
        }
        return;
    }
    if (!navigation_input) return;
    top.open();
    Element* focused = top.get_focused_element();
    if (focused == nullptr || !is_tab_stop(focused)) {
        Element* hovered = top.get_root_element()->get_hovered_element();
        if (is_tab_stop(hovered)) {
            hovered->focus();
        } else if (uiengine::Element* autofocus = find_autofocus_element(document)) {
            autofocus->Focus();
        }
    }
    top.close();
}

struct FrameInput {
    bool key_input = false;
    bool controller_input = false;
    bool pointer_input = false;
    bool navigation_input = false;
};

void handle_left_stick(UiState& state, uiengine::Context& context, const SDL_Event& event, bool cap_input,
                       FrameInput& in) {
    int axis = event.caxis.axis;
    float v = static_cast<float>(event.caxis.value) / 32768.0f;
    float magnitude = std::fabs(v);
    if (magnitude > 0.5f) {
        if (state.stick_held[axis]) {
            in.controller_input = in.navigation_input = true;
            if (cap_input) sdl_input_event_handler(context, event);
            return;
        }
        SDL_Keycode key = stick_key(axis, v);
        state.stick_held[axis] = true;
        in.controller_input = in.navigation_input = true;
        if (cap_input) {
            send_key(context, key);
            g_frame.repeat_key = key;
            g_frame.repeat_deadline = now_ticks() + repeat_delay;
            sdl_input_event_handler(context, event);
        }
        return;
    }
    if (magnitude < 0.15f && state.stick_held[axis]) {
        state.stick_held[axis] = false;
        if (stick_key(axis, v) == g_frame.repeat_key) g_frame.repeat_key = 0;
    }
    if (cap_input) sdl_input_event_handler(context, event);
}

void route_event(UiState& state, const SDL_Event& event, bool capturing, bool config_shown, FrameInput& in) {
    uiengine::Context& context = *state.context;
    bool cap_input = is_any_context_capturing_input();
    bool cap_mouse = is_any_context_capturing_mouse();
    auto forward = [&](bool when) {
        if (when) sdl_input_event_handler(context, event);
    };
    if (event.type == SDL_CONTROLLERBUTTONUP) {
        if (SDL_Keycode key = key_for_button(event.cbutton.button); key != 0 && key == g_frame.repeat_key) {
            g_frame.repeat_key = 0;
        }
    }
    if (!capturing) {
        switch (event.type) {
        case SDL_KEYDOWN:
            if (event.key.keysym.scancode == SDL_SCANCODE_ESCAPE) {
                forward(cap_input);
                break;
            }
            in.key_input = in.navigation_input = true;
            if (event.key.keysym.scancode == SDL_SCANCODE_F8 && read_setting(config::get_debug_mode)) {
                toggle_debug_overlay(context);
            }
            forward(cap_input);
            break;
        case SDL_MOUSEMOTION: {
            float dx = static_cast<float>(event.motion.x - state.last_pointer_x);
            float dy = static_cast<float>(event.motion.y - state.last_pointer_y);
            if (!state.mouse_active && std::sqrt(dx * dx + dy * dy) < 100.0f) {
                forward(cap_input);
                break;
            }
            state.last_pointer_x = event.motion.x;
            state.last_pointer_y = event.motion.y;
            in.pointer_input = true;
            forward(cap_mouse);
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
            in.pointer_input = true;
            forward(cap_mouse);
            break;
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEWHEEL: forward(cap_mouse); break;
        case SDL_CONTROLLERAXISMOTION:
            if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX || event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) {
                handle_left_stick(state, context, event, cap_input, in);
            } else {
                forward(cap_input);
            }
            break;
        case SDL_CONTROLLERBUTTONDOWN: {
            SDL_Keycode key = key_for_button(event.cbutton.button);
            if (key != 0 && cap_input) {
                send_key(context, key);
                g_frame.repeat_key = key;
                g_frame.repeat_deadline = now_ticks() + repeat_delay;
            }
            in.controller_input = in.navigation_input = true;
            forward(cap_input);
            break;
        }
        case SDL_USEREVENT:
            if (event.user.code == 0 || event.user.code == 1) state.stick_held[event.user.code] = true;
            forward(cap_input);
            break;
        default: forward(cap_input); break;
        }
    }
    if (!config_shown && ozarur::is_game_started()) {
        bool toggle = (event.type == SDL_CONTROLLERBUTTONDOWN && is_toggle_menu_button(event.cbutton)) ||
                      (event.type == SDL_KEYDOWN && event.key.keysym.scancode == SDL_SCANCODE_ESCAPE);
        if (toggle) config::show_config_modal();
    }
}

bool contains(const UiState& state, ContextId id) {
    for (const ShownContext& s : state.shown) {
        if (s.id == id) return true;
    }
    return false;
}

void init_ui_documents() {
    load_base_styles(get_asset_path("zarnik.rcss"));
    create_launcher();
    init_prompt_context();
    create_assign_players_modal();
    config::init_modal();
}

} // namespace

void set_up_ui(uiengine::RenderInterface* render, std::unique_ptr<uiengine::FontEngine> fonts,
               uiengine::Vector2i size) {
    if (fonts == nullptr) fonts = load_ui_fonts();
    install_color_parser();
    register_element_color();
    auto listeners = std::make_unique<UiEventListenerInstancer>();
    uiengine::Factory::RegisterEventListenerInstancer(listeners.get());
    set_up_ui_state(render, std::move(fonts), size, std::make_unique<SystemInterface_SDL>(), std::move(listeners));
    g_frame = FrameState{};
    init_ui_documents();
}

void run_ui_frame(const UiFrameTarget& target) {
    mark_presentation_thread();
    bool background = read_setting(config::get_background_input_enabled);
    if (!g_frame.hint_applied || background != g_frame.last_background_input) {
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, background ? "1" : "0");
        g_frame.hint_applied = true;
        g_frame.last_background_input = background;
    }
    UiState* state = get_ui_state();
    if (state == nullptr) return;
    bool nothing_shown;
    {
        std::lock_guard lock(g_ui_mutex);
        nothing_shown = state->shown.empty();
    }
    if (nothing_shown && !ozarur::is_game_started()) show_context(get_launcher_context());

    std::lock_guard lock(g_ui_mutex);
    std::function<void()> callback;
    while (dequeue_ui_callback(callback)) {
        if (!callback) {
            // Calling it would throw out of the presentation thread.
            std::printf("[ui] skipped an empty queued callback\n");
            std::fflush(stdout);
            continue;
        }
        callback();
        callback = nullptr;
    }

    ContextId config_context;
    try {
        config_context = config::get_config_modal_context();
    } catch (const std::runtime_error&) {
    }
    bool config_shown = !config_context.is_none() && contains(*state, config_context);
    // Raw input capture (player assignment or binding capture): the engine hears nothing.
    bool capturing = zarnik::input::is_input_capture_active();
    FrameInput in;
    SDL_Event event;
    while (dequeue_sdl_event(event)) {
        route_event(*state, event, capturing, config_shown, in);
    }
    if (g_frame.repeat_key != 0 && now_ticks() >= g_frame.repeat_deadline) {
        send_key(*state->context, g_frame.repeat_key);
        g_frame.repeat_deadline += repeat_interval;
    }
    if (in.key_input || in.controller_input || in.pointer_input) state->controller_navigation = in.controller_input;
    update_mouse_mode(*state, in.pointer_input, in.navigation_input);
    update_focus(*state, in.navigation_input);
    if (state->shown.empty()) return;

    if (contains(*state, get_launcher_context())) update_launcher();
    std::vector<ShownContext> shown = state->shown;
    for (const ShownContext& s : shown) {
        ContextId id = s.id;
        id.open();
        id.process_updates();
        id.close();
    }
    uiengine::Context& context = *state->context;
    context.SetDensityIndependentPixelRatio(static_cast<float>(target.height) / 1080.0f);
    if (target.start) target.start();
    uiengine::Vector2i size{target.width, target.height};
    if (!(size == g_frame.last_size)) {
        context.SetDimensions(size);
        g_frame.last_size = size;
    }
    update_debug_overlay(context);
    context.Update();
    context.Render();
    if (target.end) target.end();
}

void shut_down_ui() {
    destroy_all_contexts();
    {
        std::lock_guard lock(g_ui_mutex);
        if (UiState* state = get_ui_state()) close_debug_overlay(*state->context);
    }
    shut_down_ui_state();
    uiengine::Factory::RegisterEventListenerInstancer(nullptr);
    unload_base_styles();
    g_frame = FrameState{};
}

namespace {

bool any_shown_context(bool (ContextId::*flag)() const) {
    std::lock_guard lock(g_ui_mutex);
    UiState* state = get_ui_state();
    if (state == nullptr) return false;
    for (const ShownContext& s : state->shown) {
        if ((s.id.*flag)()) return true;
    }
    return false;
}

} // namespace

bool is_any_context_capturing_input() { return any_shown_context(&ContextId::captures_input); }
bool is_any_context_capturing_mouse() { return any_shown_context(&ContextId::captures_mouse); }

void activate_mouse_mode() {
    std::lock_guard lock(g_ui_mutex);
    UiState* state = get_ui_state();
    if (state == nullptr) return;
    update_mouse_mode(*state, true, false);
    update_focus(*state, false);
}

bool is_mouse_mode_active() { return g_mouse_mode_published.load() != 0; }

uiengine::Element* find_autofocus_element(uiengine::Element* start) {
    if (start == nullptr) return nullptr;
    if (start->HasAttribute("autofocus")) return start;
    uiengine::Element* first = find_next_tab_element(start, true);
    for (uiengine::Element* e = first; e != nullptr;) {
        if (e->HasAttribute("autofocus")) return e;
        e = find_next_tab_element(e, true);
        if (e == first) return first;
    }
    return nullptr;
}

void set_ui_clock_for_tests(int64_t (*clock)()) { g_clock.store(clock); }

void reset_ui_frame_for_tests() {
    g_frame = FrameState{};
    g_mouse_mode_published.store(1);
}

} // namespace zarnikui
