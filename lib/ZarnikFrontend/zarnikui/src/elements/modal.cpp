#include "zarnikui/elements/modal.hpp"

#include <algorithm>

#include "zarnikinput/players.hpp"
#include "zarnikinput/profiles.hpp"
#include "zarnikui/core/ui_context.hpp"
#include "zarnikui/core/ui_state.hpp"
#include "zarnikui/elements/config_page.hpp"
#include "zarnikui/elements/label.hpp"
#include "zarnikui/elements/select.hpp"
#include "zarnikui/theme/theme.hpp"

namespace zarnikui {

namespace {

// Every live modal in order of construction, and the background switch. UI code only.
struct ModalRegistry {
    std::vector<Modal*> modals;
    bool transparent = false;
};
ModalRegistry& registry() {
    static ModalRegistry instance;
    return instance;
}

void apply_background(Modal& modal, bool transparent) {
    modal.overlay->set_background_color_theme(transparent ? theme::Transparent : theme::BGOverlay, -1);
    modal.panel->set_background_color_theme(transparent ? theme::Transparent : theme::ModalOverlay, -1);
}

void fill_parent(Element& e) {
    e.set_position(Position::Absolute);
    e.set_inset(0, Unit::Dp);
}

constexpr MenuAction prompt_order[] = {MenuAction::Accept, MenuAction::Back,     MenuAction::Toggle,
                                       MenuAction::TabLeft, MenuAction::TabRight, MenuAction::Apply};

} // namespace

ModalOverlay::ModalOverlay(ResourceId id, Element* parent)
    : Element(id, parent,
              event_mask(EventType::Click) | event_mask(EventType::Focus) | event_mask(EventType::Hover) |
                  event_mask(EventType::Enable),
              "div", false) {
    set_display(Display::Block);
    fill_parent(*this);
    set_background_color_theme(theme::BGOverlay, -1);
}

Modal::Modal(ResourceId id, Document* parent, ContextId context, ModalType type)
    : Element(id, parent, event_mask(EventType::MenuAction), "div", false), context(context), modal_type_(type) {
    set_display(Display::None);
    fill_parent(*this);
    ContextId open = get_current_context();
    overlay = open.create_element<ModalOverlay>(this);

    auto* centre = open.create_element<Element>(overlay, 0u, "div", false);
    centre->set_display(Display::Flex);
    fill_parent(*centre);
    centre->set_padding(64, Unit::Dp);
    centre->set_align_items(AlignItems::Center);
    centre->set_justify_content(JustifyContent::Center);

    panel = open.create_element<Element>(centre, 0u, "div", false);
    panel->set_display(Display::Flex);
    panel->set_position(Position::Relative);
    panel->set_flex_with_basis(1, 1, 100, Unit::Percent);
    panel->set_flex_direction(FlexDirection::Column);
    panel->set_width(100, Unit::Percent);
    panel->set_max_width(1920, Unit::Dp);
    panel->set_height(100, Unit::Percent);
    panel->set_margin_auto();
    panel->set_border_width(theme::border_width, Unit::Dp);
    panel->set_border_radius(theme::border_radius_lg, Unit::Dp);
    panel->set_border_color_theme(theme::Border, -1);
    panel->set_background_color_theme(theme::ModalOverlay, -1);
    panel->register_in_ancestor_group(NavLayout::Vertical);
    panel->set_nav_wrap(true);

    registry().modals.push_back(this);
    apply_background(*this, registry().transparent);

    header = open.create_element<ConfigHeaderFooter>(panel, true);
    header->set_padding_top(0, Unit::Dp);
    header->set_padding_bottom(0, Unit::Dp);
    header->set_padding_left(8, Unit::Dp);
    header->set_padding_right(8, Unit::Dp);
    header->set_border_top_left_radius(theme::border_radius_lg, Unit::Dp);
    header->set_border_top_right_radius(theme::border_radius_lg, Unit::Dp);

    body = open.create_element<Element>(panel, 0u, "div", false);
    body->set_display(Display::Flex);
    body->set_position(Position::Relative);
    body->set_flex_grow(1);
    body->set_flex_shrink(1);
    body->set_flex_basis_auto();
    body->set_flex_direction(FlexDirection::Row);
    body->set_width(100, Unit::Percent);

    set_menu_action(MenuAction::Toggle, [this] { close(); }, "Close");
}

Modal::~Modal() {
    auto& modals = registry().modals;
    modals.erase(std::remove(modals.begin(), modals.end(), this), modals.end());
    menu_actions_.clear();
    close_callback_ = nullptr;
}

Modal* Modal::create(ModalType type) { return create_modal_in_new_context<Modal>(type); }

void Modal::show() {
    if (!is_context_shown(context)) {
        show_context(context);
    }
    is_open_ = true;
    set_display(Display::Block);
}

void Modal::open() { show(); }

void Modal::hide_and_notify() {
    if (is_context_shown(context)) {
        set_display(Display::None);
        hide_context(context);
    }
    is_open_ = false;
    if (close_callback_) {
        close_callback_();
    }
}

bool Modal::close() {
    hide_and_notify();
    return true;
}

void Modal::set_menu_action(MenuAction action, std::function<void()> callback, std::string label) {
    ActionEntry& entry = menu_actions_[action];
    entry.callback = std::move(callback);
    entry.label = std::move(label);
    rebuild_prompt_bar();
}

namespace {

// The device whose bindings the prompts show (0 controller, 1 keyboard, 2 none) and its profile.
std::pair<int32_t, int32_t> prompt_device_and_profile() {
    if (zarnik::input::is_single_player_mode()) {
        if (is_controller_navigation_active()) {
            return {0, zarnik::input::get_sp_controller_profile_index()};
        }
        return {1, zarnik::input::get_sp_keyboard_profile_index()};
    }
    int32_t device = get_player_assignment_state(0, false);
    if (device != 0 && device != 1) {
        return {2, -1};
    }
    return {device, zarnik::input::get_player_profile_index(0, zarnik::input::InputDevice(device))};
}

} // namespace

void Modal::rebuild_prompt_bar() {
    ContextId open = get_current_context();
    if (prompt_bar_ != nullptr) {
        prompt_bar_->clear_children();
    } else {
        prompt_bar_ = open.create_element<Element>(overlay, 0u, "div", false);
        prompt_bar_->set_position(Position::Absolute);
        prompt_bar_->set_bottom(0, Unit::Dp);
        prompt_bar_->set_margin_left_auto();
        prompt_bar_->set_margin_right_auto();
        prompt_bar_->set_padding_left(64, Unit::Dp);
        prompt_bar_->set_padding_right(64, Unit::Dp);
        prompt_bar_->set_width(100, Unit::Percent);
        prompt_bar_->set_max_width(2048, Unit::Dp);
        prompt_bar_->set_height(64, Unit::Dp);
        prompt_bar_->set_display(Display::Flex);
        prompt_bar_->set_justify_content(JustifyContent::FlexStart);
        prompt_bar_->set_align_items(AlignItems::Center);
        prompt_bar_->set_gap(32, Unit::Dp);
    }
    auto [device, profile] = prompt_device_and_profile();
    prompt_device_ = device;
    prompt_profile_ = profile;
    if (device == 2) {
        return;
    }
    for (MenuAction action : prompt_order) {
        auto found = menu_actions_.find(action);
        if (found == menu_actions_.end() || found->second.label.empty()) {
            continue;
        }
        zarnikinput::GameInput input = get_menu_action_input(action);
        if (input == zarnikinput::GameInput::COUNT) {
            continue;
        }
        std::vector<zarnik::input::InputField> kept;
        for (uint64_t slot = 0; slot < 2; ++slot) {
            zarnik::input::InputField binding = zarnik::input::get_input_binding(profile, input, slot);
            bool internal_key = binding.input_type == zarnik::input::InputType::Keyboard &&
                                is_internal_menu_scancode(binding.input_id);
            if (binding.input_type != zarnik::input::InputType::None && !internal_key) {
                kept.push_back(binding);
            }
        }
        if (kept.empty()) {
            continue;
        }
        auto* prompt = open.create_element<Element>(prompt_bar_, 0u, "span", false);
        prompt->set_display(Display::Flex);
        prompt->set_flex_direction(FlexDirection::Row);
        prompt->set_align_items(AlignItems::Center);
        prompt->set_gap(4, Unit::Dp);
        prompt->set_color_theme(theme::TextA80, -1);
        open.create_element<Label>(prompt, found->second.label + ":", 5);
        for (const zarnik::input::InputField& binding : kept) {
            auto* glyph = open.create_element<Label>(prompt, binding.to_string(), 5);
            glyph->set_font_family("promptfont");
            glyph->set_font_style(FontStyle::Normal);
            glyph->set_font_weight(400);
        }
    }
}

void Modal::process_event(const Event& event) {
    if (event.type == EventType::MenuAction) {
        MenuAction action = std::get<EventMenuAction>(event.payload).action;
        if (action == MenuAction::Back) {
            // An open drop-down list takes the first Back for itself.
            for (Element* e = get_current_context().get_focused_element(); e != nullptr; e = e->get_parent()) {
                if (auto* select = dynamic_cast<Select*>(e)) {
                    if (select->is_open()) {
                        select->close();
                        return;
                    }
                    break;
                }
            }
        }
        if (auto found = menu_actions_.find(action); found != menu_actions_.end()) {
            found->second.callback();
        }
    } else if (event.type == EventType::Update) {
        if (is_open_) {
            auto [device, profile] = prompt_device_and_profile();
            if (device != prompt_device_ || profile != prompt_profile_) {
                rebuild_prompt_bar();
            }
        }
        queue_update();
    }
}

void set_modals_transparent(bool transparent) {
    registry().transparent = transparent;
    for (Modal* modal : registry().modals) apply_background(*modal, transparent);
}

} // namespace zarnikui
