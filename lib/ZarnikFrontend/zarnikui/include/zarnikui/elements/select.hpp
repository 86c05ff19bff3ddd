#pragma once
// A drop-down list over the engine's select control: the control opens, closes and chooses;
// this class styles it and its parts, marks the chosen entry, keeps its index and tells the
// owner of changes. The select sits in a wrapper (made under the given parent) with its focus
// ring and its caret, which turns while the list is open.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "zarnikui/core/element.hpp"

namespace zarnikui {

class Svg;

struct SelectOption {
    std::string text;   // shown in the list and in the closed control
    std::string value;  // reported and compared on change
};

class Option : public Element {
public:
    Option(ResourceId id, Element* parent, SelectOption option);
    void process_event(const Event& event) override;
    std::string_view get_type_name() const override { return "Option"; }
    const SelectOption& get_option() const { return option_; }
    void set_active(bool active);
    bool is_active() const { return active_; }

private:
    SelectOption option_;
    Style hover_style_{ResourceId{}};
    Style focus_style_{ResourceId{}};
    Style disabled_style_{ResourceId{}};
    Style active_style_{ResourceId{}};
    bool active_ = false;
};

class Select : public Element {
public:
    using ChangeCallback = std::function<void(const SelectOption& option, uint32_t index)>;

    // The entry whose value equals `initial_value` (when not empty) starts chosen, silently.
    // Throws std::runtime_error when the control lacks one of its parts.
    Select(ResourceId id, Element* parent, std::vector<SelectOption> options, std::string initial_value);
    ~Select() override;

    void add_change_callback(ChangeCallback callback) { change_callbacks_.push_back(std::move(callback)); }
    // Told when the control gains (true) or loses focus.
    void set_focus_callback(std::function<void(bool)> callback) { focus_callback_ = std::move(callback); }
    // An index outside the entries is ignored.
    void set_option_enabled(int32_t index, bool enabled);
    // The list is open.
    bool is_open() const;
    // Closes an open list (as a click on the control would).
    void close();
    int32_t get_index() const { return index_; }
    const std::vector<Option*>& get_option_elements() const { return option_elements_; }
    Element* get_wrapper() const { return wrapper_; }
    Svg* get_caret() const { return caret_; }

    void process_event(const Event& event) override;
    std::string_view get_type_name() const override { return "Select"; }

private:
    void rebuild_options();

    int32_t index_ = -1;
    std::string initial_value_;
    Element* wrapper_ = nullptr;
    Svg* caret_ = nullptr;
    std::vector<SelectOption> options_;
    std::vector<Option*> option_elements_;
    bool open_ = false;
    Style hover_style_{ResourceId{}};
    Style focus_style_{ResourceId{}};
    Style wrapper_focus_style_{ResourceId{}};
    Style disabled_style_{ResourceId{}};
    Style disabled_hover_style_{ResourceId{}};
    std::vector<ChangeCallback> change_callbacks_;
    std::function<void(bool)> focus_callback_;
};

} // namespace zarnikui
