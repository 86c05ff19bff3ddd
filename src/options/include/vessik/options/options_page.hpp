#pragma once
// The game's option pages: the content of every settings tab the game adds. A page holds one
// scrolling list of rows (the framework's full-width option rows) or several side-by-side
// columns of compact rows, and a description panel that follows the pointer and the focus.
// Rows bound to options of a configuration are added with add_option; free rows (buttons,
// notes, headings) with add_row and add_info_row. On every UI update the page reads the change
// logs of the configurations bound to it, keeps its Apply button in step and runs its update
// callbacks.
//
// UI thread only, with the settings modal's context open; configurations must outlive the page.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "zarnikui/config/config.hpp"
#include "zarnikui/elements/config_option.hpp"
#include "zarnikui/elements/config_page.hpp"
#include "zarnikui/elements/modal.hpp"

namespace zarnikui {
class Button;
class Label;
} // namespace zarnikui

namespace vessik::ui {

class CompactOption;

// A row that runs `on_focus` when the pointer enters it or it gains focus (then it also
// scrolls itself into view).
class FocusRow : public zarnikui::Element {
public:
    FocusRow(zarnikui::ResourceId id, zarnikui::Element* parent, std::function<void()> on_focus);
    void process_event(const zarnikui::Event& event) override;
    std::string_view get_type_name() const override { return "VessikFocusRow"; }

    std::function<void()> on_focus;
};

// Shared by the expandable sections of a page; what they keep in it is theirs.
struct ExpandPanel {
    zarnikui::Element* host = nullptr;
    std::vector<std::function<void()>> callbacks;
};

struct OptionBinding {
    zarnik::config::Config* config = nullptr;
    std::string key;
    zarnikui::ConfigOptionElement* element = nullptr;  // single-column pages
    CompactOption* row = nullptr;                      // pages with columns
};

struct InfoRow {
    zarnikui::Element* row = nullptr;
    zarnikui::Element* text = nullptr;
    zarnikui::Element* title = nullptr;
};

class OptionsPage : public zarnikui::ConfigPage {
public:
    // `columns` 0: one scroll area with the description beside it; else that many columns with
    // the description below them.
    OptionsPage(zarnikui::ResourceId id, zarnikui::Element* parent, std::string default_description, int columns);
    ~OptionsPage() override;

    // Empty for an empty text.
    std::function<void()> text_shower(const std::string& text);
    zarnikui::Element* add_row(const std::string& help);
    InfoRow add_info_row(const std::string& title, const std::string& text, const std::string& help);
    // A row bound to the option; std::out_of_range "invalid unordered_map<K, T> key" for an
    // id the configuration does not know.
    void add_option(zarnik::config::Config& config, const std::string& key);
    void next_column();
    std::shared_ptr<ExpandPanel> get_expand_panel();
    // A new status label on the option's row (null when the page has no such option).
    zarnikui::Element* add_option_status(const std::string& key);
    zarnikui::Element* find_option_element(const std::string& key) const;
    // A null configuration shows the default description.
    void show_description(zarnik::config::Config* config, const std::string& key);
    void show_text(const std::string& text);
    void process_config_changes(zarnik::config::Config* config);

    void process_event(const zarnikui::Event& event) override;
    std::string_view get_type_name() const override { return "VessikOptionsPage"; }
    // Runs on every update after the configuration changes; for the pages built on this one.
    virtual void refresh() {}

    zarnikui::Element* current_column = nullptr;
    std::vector<std::function<void()>> update_callbacks;

    const std::vector<zarnikui::Element*>& get_columns() const { return columns_; }
    const std::vector<OptionBinding>& get_options() const { return options_; }
    zarnikui::Element* get_description() const { return description_; }
    zarnikui::Element* get_apply_button() const { return apply_button_; }
    const std::vector<zarnik::config::Config*>& get_configs() const { return configs_; }
    std::size_t get_column_index() const { return column_index_; }

private:
    FocusRow* make_row(std::function<void()> on_focus);
    void set_panel_text(const std::string& text);
    bool any_pending() const;
    void refresh_apply_button();
    void make_apply_button();

    std::vector<zarnikui::Element*> columns_;
    std::shared_ptr<ExpandPanel> expand_panel_;
    std::size_t column_index_ = 0;
    std::vector<int32_t> column_row_counts_;
    zarnikui::Element* description_ = nullptr;
    zarnikui::Element* apply_button_ = nullptr;
    std::vector<OptionBinding> options_;
    int32_t info_row_count_ = 0;
    std::vector<zarnik::config::Config*> configs_;
    std::string default_description_;
    std::string shown_key_;
    zarnik::config::Config* shown_config_ = nullptr;
    bool showing_default_ = false;
    std::string shown_text_;
};

// A compact row for narrow columns: the option's name (and, for an enum, its run-time note) on
// the left, a control of its type on the right.
class CompactOption : public FocusRow {
public:
    CompactOption(zarnikui::ResourceId id, zarnikui::Element* parent, zarnik::config::Config* config, std::string key,
                  std::function<void(const std::string&, zarnik::config::ConfigValue)> on_change,
                  std::function<void()> on_focus);
    std::string_view get_type_name() const override { return "VessikCompactOption"; }

    void update_value();
    void update_note();
    void update_disabled();
    void update_hidden();
    void update_choices();

    zarnik::config::Config* config;
    std::string key;
    std::size_t index;
    std::function<void(const std::string&, zarnik::config::ConfigValue)> on_change;
    zarnikui::Element* name_block = nullptr;
    zarnikui::Element* name_label = nullptr;
    zarnikui::Element* note_label = nullptr;
    zarnikui::Element* toggle = nullptr;
    zarnikui::Element* select = nullptr;
    zarnikui::Element* slider = nullptr;
    zarnikui::Element* text_input = nullptr;

private:
    // The value the user sees: the pending one while the configuration waits for an apply.
    zarnik::config::ConfigValue shown_value() const;
    void report(zarnik::config::ConfigValue value);
};

// The close check of an options tab: true when the configuration applies at once or has no
// pending changes; otherwise the apply-or-discard prompt opens and the tab stays.
bool confirm_close(const std::string& config_id, const std::string& name, zarnikui::TabCloseContext context);

// ---- Tabs in a fixed order ----

struct TabSection {
    std::string title;              // heading (none when empty); also the builder's key
    std::vector<std::string> keys;  // option ids in display order
    bool new_column = false;        // start at the page's next column
};
using SectionBuilders = std::map<std::string, std::function<void(OptionsPage*)>>;

// A settings tab showing the configuration's options in the sections' order, then every option
// no section names (but "touch_controls" and "default_steering"), then what `builder` adds.
void create_ordered_tab(const std::string& title, const std::string& tab_id, const std::string& config_id,
                        int columns, std::vector<TabSection> sections, std::function<void(OptionsPage*)> builder,
                        SectionBuilders section_builders);

// ---- Element factories (in the given, open context) ----

zarnikui::Button* make_button(zarnikui::ContextId context, zarnikui::Element* parent, const char* text, int32_t style);
zarnikui::Button* make_button_styled(zarnikui::ContextId context, zarnikui::Element* parent, const char* text,
                                     int32_t style, int32_t height);
zarnikui::Label* make_label(zarnikui::ContextId context, zarnikui::Element* parent, const std::string& text,
                            int32_t style);
zarnikui::Label* make_label_text(zarnikui::ContextId context, zarnikui::Element* parent, const char* text,
                                 int32_t style);
OptionsPage* make_options_page(zarnikui::ContextId context, zarnikui::Element* parent, const char* default_description,
                               int columns);

} // namespace vessik::ui
