#include "zarnikui/core/ui_context.hpp"
#include "zarnikui/elements/config_page.hpp"
#include "zarnikui/elements/containers.hpp"
#include "zarnikui/elements/modal.hpp"
#include "zarnikui/elements/tab_set.hpp"

namespace zarnikui {

TabbedModal::TabbedModal(ResourceId id, Document* parent, ContextId context, ModalType type)
    : Modal(id, parent, context, type) {
    set_menu_action(
        MenuAction::Back,
        [this] {
            if (tab_set_ != nullptr) {
                tab_set_->focus_active_tab();
            }
        },
        "Back");
    set_menu_action(MenuAction::TabLeft, [this] { step_tab(-1); }, "Previous Tab");
    set_menu_action(MenuAction::TabRight, [this] { step_tab(1); }, "Next Tab");
}

TabbedModal::~TabbedModal() { tabs_.clear(); }

TabbedModal* TabbedModal::create(ModalType type) { return create_modal_in_new_context<TabbedModal>(type); }

void TabbedModal::add_tab(std::string name, std::string id, std::function<void(ContextId, Element*)> build_content,
                          std::function<bool(TabCloseContext)> can_close,
                          std::function<void(TabCloseContext)> on_close) {
    TabContext& tab = tabs_.emplace_back();
    tab.name = std::move(name);
    tab.id = std::move(id);
    tab.build_content = std::move(build_content);
    tab.can_close = std::move(can_close);
    tab.on_close = std::move(on_close);
    initialize_tab(tab);
}

void TabbedModal::initialize_tab(TabContext& tab) {
    if (tab_set_ == nullptr) {
        header->set_padding_left(0, Unit::Dp);
        tab_set_ = get_current_context().create_element<TabSet>(header->left);
        tab_set_->set_change_callback([this](int32_t index) { switch_to(index); });
    }
    tab_set_->add_tab(tab.name);
}

void TabbedModal::switch_to(int32_t index) {
    if (valid(current_tab_)) {
        TabContext& current = tabs_[std::size_t(current_tab_)];
        if (current.can_close && !current.can_close(TabCloseContext::TabSwitch)) {
            tab_set_->set_active_tab(current_tab_, false);
            return;
        }
        if (current.on_close) {
            current.on_close(TabCloseContext::TabSwitch);
        }
    }
    current_tab_ = index;
}

void TabbedModal::open_tab(const std::string& id) {
    if (tab_set_ == nullptr || tabs_.empty()) {
        return;
    }
    for (std::size_t i = 0; i < tabs_.size(); ++i) {
        if (tabs_[i].id == id) {
            tab_set_->set_active_tab(int32_t(i), true);
            return;
        }
    }
}

void TabbedModal::select_tab(int32_t index) {
    if (tab_set_ != nullptr) {
        tab_set_->set_active_tab(index, true);
    }
}

void TabbedModal::set_tab_visible(const std::string& id, bool visible) {
    if (tab_set_ == nullptr) {
        return;
    }
    for (std::size_t i = 0; i < tabs_.size(); ++i) {
        if (tabs_[i].id == id) {
            tab_set_->set_tab_enabled(int32_t(i), visible);
            return;
        }
    }
}

void TabbedModal::step_tab(int32_t step) {
    if (tabs_.empty() || tab_set_ == nullptr) {
        return;
    }
    int32_t next = tab_set_->find_enabled_tab(tab_set_->get_active_index(), step);
    tab_set_->set_active_tab(next, true);
    if (current_tab_ == next) {
        tab_set_->focus_active_tab();
    }
}

void TabbedModal::open() {
    show();
    if (tab_set_ != nullptr) {
        tab_set_->focus_active_tab();
        switch_to(tab_set_->get_active_index());
    }
}

bool TabbedModal::close() {
    if (valid(current_tab_)) {
        TabContext& current = tabs_[std::size_t(current_tab_)];
        if (current.can_close && !current.can_close(TabCloseContext::ModalClose)) {
            return false;
        }
        if (current.on_close) {
            current.on_close(TabCloseContext::ModalClose);
        }
    }
    hide_and_notify();
    return true;
}

void TabbedModal::process_event(const Event& event) {
    if (event.type == EventType::Update) {
        if (built_tab_ != current_tab_) {
            body->clear_children();
            if (valid(current_tab_)) {
                tabs_[std::size_t(current_tab_)].build_content(context, body);
            }
            built_tab_ = current_tab_;
        }
        // The base queues the next update.
    }
    Modal::process_event(event);
}

} // namespace zarnikui
