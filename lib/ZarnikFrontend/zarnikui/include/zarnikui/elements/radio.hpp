#pragma once
// A row of mutually exclusive text choices. The chosen one is an index into the options; it
// changes by a click on an option (which notifies) or by the setters (which do not). Focus
// alone never selects; navigation entering the row lands on the checked option.
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "zarnikui/elements/containers.hpp"

namespace zarnikui {

class RadioOption : public Element {
public:
    // Only the radio makes options.
    RadioOption(ResourceId id, Element* parent, std::string_view text, uint32_t index);
    void process_event(const Event& event) override;
    std::string_view get_type_name() const override { return "LabelRadioOption"; }

private:
    friend class Radio;
    Style hover_style_{ResourceId{}};
    Style checked_style_{ResourceId{}};
    Style focus_style_{ResourceId{}};
    Style disabled_style_{ResourceId{}};
    std::function<void(uint32_t)> pressed_callback_;
    std::function<void(bool)> focus_callback_;
    uint32_t index_;
};

class Radio : public Container {
public:
    Radio(ResourceId id, Element* parent);
    ~Radio() override;

    void add_option(std::string_view text);
    // Without callbacks; an index past the options checks none and is kept as it is.
    void set_index(uint32_t index);
    uint32_t get_index() const { return index_; }
    void add_index_changed_callback(std::function<void(uint32_t)> callback);
    void set_focus_callback(std::function<void(bool)> callback) { focus_callback_ = std::move(callback); }
    const std::vector<RadioOption*>& get_options() const { return options_; }

    // Applied to the radio, then: up and down to every option, right to the last, left to the
    // first.
    void set_nav_auto(NavDirection direction) override;
    void set_nav_none(NavDirection direction) override;
    void set_nav(NavDirection direction, const Element& target) override;
    void set_nav_manual(NavDirection direction, std::string_view selector) override;

    void process_event(const Event& event) override;
    InputValue get_input_value() const override { return index_; }
    // Unsigned, or a float or double truncated toward zero; as set_index.
    void set_input_value(const InputValue& value) override;
    std::string_view get_type_name() const override { return "LabelRadio"; }

private:
    void set_index_internal(uint32_t index, bool force, bool notify);
    template <typename Fn>
    void forward_nav(NavDirection direction, Fn&& apply);

    std::vector<RadioOption*> options_;
    uint32_t index_ = 0;
    std::vector<std::function<void(uint32_t)>> index_changed_callbacks_;
    std::function<void(bool)> focus_callback_;
};

} // namespace zarnikui
