#include "zarnikui/mod_ui/mod_menu.hpp"

#include <atomic>
#include <mutex>

#include "zarnikui/core/ui_context.hpp"
#include "zarnikui/elements/label.hpp"
#include "zarnikui/theme/theme.hpp"

namespace zarnikui {

namespace {

std::mutex g_menu_mutex;  // guards the live menu and the source
ModMenu* g_menu = nullptr;
ModMenuSource g_source;

} // namespace

void set_mod_menu_source(ModMenuSource source) {
    std::lock_guard lock(g_menu_mutex);
    g_source = std::move(source);
}

ModMenu::ModMenu(ResourceId id, Element* parent)
    : Element(id, parent, event_mask(EventType::Update), "div", false), context_(get_current_context()) {
    set_display(Display::Flex);
    set_flex_direction(FlexDirection::Column);
    set_width(100, Unit::Percent);
    set_height(100, Unit::Percent);
    set_padding(16, Unit::Dp);
    set_gap(8, Unit::Dp);
    set_overflow_y(Overflow::Auto);
    register_in_ancestor_group(NavLayout::Vertical);
    list_ = context_.create_element<Element>(this, 0u, "div", false);
    list_->set_display(Display::Flex);
    list_->set_flex_direction(FlexDirection::Column);
    list_->set_gap(8, Unit::Dp);
    refresh();
    std::lock_guard lock(g_menu_mutex);
    g_menu = this;
}

ModMenu::~ModMenu() {
    std::lock_guard lock(g_menu_mutex);
    if (g_menu == this) g_menu = nullptr;
}

void ModMenu::set_refresh_pending(bool scan) {
    (void)scan;  // the list is re-read either way; scanning the mods folder is the mod system's
    ContextId context;
    {
        std::lock_guard lock(g_menu_mutex);
        if (g_menu == nullptr) return;
        context = g_menu->context_;
    }
    // The menu is only destroyed with its context open, so it is looked up again once the
    // context is held (never while waiting for it with the lock held).
    bool opened = context.open_if_not_open();
    {
        std::lock_guard lock(g_menu_mutex);
        if (g_menu != nullptr && g_menu->context_ == context) {
            g_menu->refresh_pending_ = true;
            g_menu->queue_update();
        }
    }
    if (opened) context.close();
}

void ModMenu::refresh() {
    ModMenuSource source;
    {
        std::lock_guard lock(g_menu_mutex);
        source = g_source;
    }
    std::vector<ModMenuEntry> mods = source ? source() : std::vector<ModMenuEntry>{};
    list_->clear_children();
    if (mods.empty()) {
        context_.create_element<Label>(list_, "No mods are installed.", 7)->set_color_theme(theme::TextDim, -1);
        return;
    }
    for (const ModMenuEntry& mod : mods) {
        auto* row = context_.create_element<Element>(list_, 0u, "div", false);
        row->set_display(Display::Flex);
        row->set_flex_direction(FlexDirection::Row);
        row->set_justify_content(JustifyContent::SpaceBetween);
        row->set_align_items(AlignItems::Center);
        row->set_padding(12, Unit::Dp);
        row->set_border_bottom_width(theme::border_width, Unit::Dp);
        row->set_border_bottom_color_theme(theme::Border, -1);
        context_.create_element<Label>(row, mod.name, 4);
        auto* state = context_.create_element<Label>(row, mod.enabled ? "Enabled" : "Disabled", 7);
        state->set_color_theme(mod.enabled ? theme::Primary : theme::TextDim, -1);
    }
}

void ModMenu::process_event(const Event& event) {
    if (event.type == EventType::Update && refresh_pending_) {
        refresh_pending_ = false;
        refresh();
    }
}

} // namespace zarnikui
