#pragma once
// Dialog windows. A modal lives in a UI context of its own: opening shows that context, closing
// hides it and then runs the close callback. It dims what lies behind it, shows a centred panel
// (header, body) and along the bottom of the screen one prompt per menu action that has a label
// ("Close:" followed by the glyphs of the bindings that close it, and so on), rebuilt when the
// device the menus are driven with changes. A tabbed modal carries a tab set in its header and
// builds the content of the current tab into its body on the next update.
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "zarnikui/core/document.hpp"
#include "zarnikui/core/menu_keys.hpp"
#include "zarnikui/core/ui_context.hpp"

namespace zarnikui {

class ConfigHeaderFooter;
class TabSet;

// Every modal is built with 0; nothing depends on the value.
enum class ModalType : uint32_t { Default = 0 };

class ModalOverlay : public Element {
public:
    ModalOverlay(ResourceId id, Element* parent);
    std::string_view get_type_name() const override { return "ModalOverlay"; }
};

class Modal : public Element {
public:
    // Made inside its own (open) context, under that context's root.
    Modal(ResourceId id, Document* parent, ContextId context, ModalType type);
    ~Modal() override;
    // A new context with a modal in its root; the context is not shown. No context may be open
    // on the calling thread.
    static Modal* create(ModalType type);

    virtual void open();
    // True when the modal closed (a tabbed modal's tab may refuse).
    virtual bool close();
    bool is_open() const { return is_open_; }

    // Registers or replaces what the action does and the label of its prompt (an empty label
    // shows none), then rebuilds the prompts. Runs with the modal's context open.
    void set_menu_action(MenuAction action, std::function<void()> callback, std::string label);
    void set_close_callback(std::function<void()> callback) { close_callback_ = std::move(callback); }

    void process_event(const Event& event) override;
    std::string_view get_type_name() const override { return "Modal"; }

    Element* panel = nullptr;
    ConfigHeaderFooter* header = nullptr;
    ModalOverlay* overlay = nullptr;
    Element* body = nullptr;
    ContextId context;
    Element* get_prompt_bar() const { return prompt_bar_; }

protected:
    void show();
    void hide_and_notify();
    void rebuild_prompt_bar();

    bool is_open_ = false;
    Element* prompt_bar_ = nullptr;
    ModalType modal_type_;
    std::function<void()> close_callback_;
    struct ActionEntry {
        std::function<void()> callback;
        std::string label;
    };
    std::unordered_map<MenuAction, ActionEntry> menu_actions_;
    int32_t prompt_device_ = 2;
    int32_t prompt_profile_ = -1;
};

// A new context with a modal of class T in its root; the context is not shown. No context may be
// open on the calling thread.
template <typename T>
T* create_modal_in_new_context(ModalType type) {
    ContextId context = create_context();
    context.open();
    T* modal = context.create_element<T>(context.get_root_element(), context, type);
    context.close();
    return modal;
}

// Switches every modal, and the ones built later, between dimmed and transparent backgrounds.
void set_modals_transparent(bool transparent);

// Why a tab is being left.
enum class TabCloseContext : uint32_t { TabSwitch = 0, ModalClose = 1 };

class TabContext {
public:
    virtual ~TabContext() = default;
    std::string name;
    std::string id;
    std::function<void(ContextId, Element*)> build_content;
    // May be empty. False keeps the tab current (and, on ModalClose, the modal open).
    std::function<bool(TabCloseContext)> can_close;
    std::function<void(TabCloseContext)> on_close;
};

class TabbedModal : public Modal {
public:
    TabbedModal(ResourceId id, Document* parent, ContextId context, ModalType type);
    ~TabbedModal() override;
    static TabbedModal* create(ModalType type);

    // With the modal's context open. The first tab becomes the tab set's active one, not yet
    // the modal's current tab: the first opening makes it current.
    void add_tab(std::string name, std::string id, std::function<void(ContextId, Element*)> build_content,
                 std::function<bool(TabCloseContext)> can_close, std::function<void(TabCloseContext)> on_close);
    // Selects the first tab with the id (notified); unknown ids change nothing.
    void open_tab(const std::string& id);
    void select_tab(int32_t index);
    void set_tab_visible(const std::string& id, bool visible);
    int32_t get_current_tab() const { return current_tab_; }
    TabSet* get_tab_set() const { return tab_set_; }

    void open() override;
    bool close() override;
    void process_event(const Event& event) override;
    std::string_view get_type_name() const override { return "TabbedModal"; }

protected:
    void initialize_tab(TabContext& tab);

private:
    void switch_to(int32_t index);
    void step_tab(int32_t step);
    bool valid(int32_t index) const { return index >= 0 && std::size_t(index) < tabs_.size(); }

    std::vector<TabContext> tabs_;
    TabSet* tab_set_ = nullptr;
    int32_t built_tab_ = -1;
    int32_t current_tab_ = -1;
};

} // namespace zarnikui
