#pragma once
// A row of tabs with at most one active: each tab is a clickable title with an underline that
// marks the active one and pulses while the tab has focus. Tabbed dialogs hear of changes
// through one callback and move between the shown tabs with find_enabled_tab.
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "zarnikui/core/element.hpp"

namespace zarnikui {

class Label;

class Tab : public Element {
public:
    // Only the set makes tabs.
    Tab(ResourceId id, Element* parent, int32_t index, std::string_view title, std::function<void(int32_t)> on_select);
    void process_event(const Event& event) override;
    std::string_view get_type_name() const override { return "Tab"; }
    bool is_selected() const { return selected_; }
    bool is_shown() const { return shown_; }
    Element* get_indicator() const { return indicator_; }

private:
    friend class TabSet;
    void mark_active(bool active);

    Style hover_style_{ResourceId{}};
    Style checked_style_{ResourceId{}};
    Style focus_style_{ResourceId{}};
    Style disabled_style_{ResourceId{}};
    int32_t index_;
    bool selected_ = false;
    std::function<void(int32_t)> on_select_;
    Label* label_ = nullptr;
    Element* indicator_ = nullptr;
    bool shown_ = true;
};

class TabSet : public Element {
public:
    TabSet(ResourceId id, Element* parent);
    // The first tab becomes active without a change callback.
    uint32_t add_tab(std::string_view title);
    void set_change_callback(std::function<void(int32_t)> callback) { on_change_ = std::move(callback); }
    // Nothing for an index not below the tab count or equal to the active one; a negative index
    // leaves no tab active.
    void set_active_tab(int32_t index, bool notify);
    int32_t get_active_index() const { return active_index_; }
    void focus_active_tab();
    // The first shown tab stepping from `start` by `step`, wrapping; `start` itself when it is
    // the only one shown; -1 when none is.
    int32_t find_enabled_tab(int32_t start, int32_t step) const;
    // Hides or shows a tab; hiding the active one activates the next shown tab (notified).
    void set_tab_enabled(int32_t index, bool enabled);
    const std::vector<Tab*>& get_tabs() const { return tabs_; }
    std::string_view get_type_name() const override { return "TabSet"; }

private:
    std::vector<Tab*> tabs_;
    std::function<void(int32_t)> on_change_;
    int32_t active_index_ = -1;
};

} // namespace zarnikui
