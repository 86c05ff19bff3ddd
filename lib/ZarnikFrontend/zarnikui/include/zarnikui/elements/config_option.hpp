#pragma once
// Rows of a settings page, one per option of a configuration: the option's name above a
// control of its type (a radio group for an enum, a slider for a number, a text input for a
// string, a toggle for a bool). A row only shows: it reads the configuration (the pending value
// while the configuration waits for an apply) and hands every user edit to the page through
// its change callback, with the option's id; the page refreshes the row when the configuration
// reports a change.
#include <cstddef>
#include <functional>
#include <string>

#include "zarnikui/config/config.hpp"
#include "zarnikui/core/element.hpp"

namespace zarnikui {

class Label;
class Radio;
class Slider;
class TextInput;
class Toggle;

using OptionChangeCallback = std::function<void(const std::string& option_id, zarnik::config::ConfigValue value)>;
using OptionHoverCallback = std::function<void(const std::string& option_id)>;

class ConfigOptionElement : public Element {
public:
    ~ConfigOptionElement() override;
    virtual void refresh_value() = 0;
    virtual void refresh_disabled() = 0;
    // Shows or hides the whole row (a hidden row cannot take focus).
    void update_hidden();
    void process_event(const Event& event) override;
    std::string_view get_type_name() const override { return "ConfigOptionElement"; }
    Label* get_name_label() const { return name_label_; }
    const std::string& get_option_id() const { return option_id_; }

protected:
    ConfigOptionElement(ResourceId id, Element* parent, std::string option_id, std::size_t option_index,
                        zarnik::config::Config& config, OptionChangeCallback on_change, OptionHoverCallback on_hover);
    const zarnik::config::ConfigOption& option() const { return config_.get_option(option_index_); }
    // The value the row shows: the pending one while the configuration waits for an apply.
    zarnik::config::ConfigValue shown_value() const;
    void report(zarnik::config::ConfigValue value) { on_change_(option_id_, std::move(value)); }
    // A control's focus callback: focus gained reports the option as looked at.
    std::function<void(bool)> hover_on_focus();

    std::string option_id_;
    std::size_t option_index_;
    zarnik::config::Config& config_;
    OptionChangeCallback on_change_;
    OptionHoverCallback on_hover_;
    Label* name_label_ = nullptr;
};

class ConfigOptionEnum : public ConfigOptionElement {
public:
    ConfigOptionEnum(ResourceId id, Element* parent, std::string option_id, std::size_t option_index,
                     zarnik::config::Config& config, OptionChangeCallback on_change, OptionHoverCallback on_hover);
    void refresh_value() override;
    void refresh_disabled() override { update_enum_disabled(); }
    void update_description();
    void update_enum_disabled();
    Radio* get_radio() const { return radio_; }
    Label* get_description_label() const { return description_label_; }
    std::string_view get_type_name() const override { return "ConfigOptionEnum"; }

private:
    const zarnik::config::ConfigOptionEnum& data() const;
    Radio* radio_ = nullptr;
    Label* description_label_ = nullptr;
};

class ConfigOptionNumber : public ConfigOptionElement {
public:
    ConfigOptionNumber(ResourceId id, Element* parent, std::string option_id, std::size_t option_index,
                       zarnik::config::Config& config, OptionChangeCallback on_change, OptionHoverCallback on_hover);
    void refresh_value() override;
    void refresh_disabled() override;
    Slider* get_slider() const { return slider_; }
    std::string_view get_type_name() const override { return "ConfigOptionNumber"; }

private:
    Slider* slider_ = nullptr;
};

class ConfigOptionString : public ConfigOptionElement {
public:
    ConfigOptionString(ResourceId id, Element* parent, std::string option_id, std::size_t option_index,
                       zarnik::config::Config& config, OptionChangeCallback on_change, OptionHoverCallback on_hover);
    void refresh_value() override;
    void refresh_disabled() override;
    TextInput* get_text_input() const { return text_input_; }
    std::string_view get_type_name() const override { return "ConfigOptionString"; }

private:
    TextInput* text_input_ = nullptr;
};

class ConfigOptionBool : public ConfigOptionElement {
public:
    ConfigOptionBool(ResourceId id, Element* parent, std::string option_id, std::size_t option_index,
                     zarnik::config::Config& config, OptionChangeCallback on_change, OptionHoverCallback on_hover);
    void refresh_value() override;
    void refresh_disabled() override;
    Toggle* get_toggle() const { return toggle_; }
    std::string_view get_type_name() const override { return "ConfigOptionBool"; }

private:
    Toggle* toggle_ = nullptr;
};

} // namespace zarnikui
