#pragma once
// A one-line text field, plain or masked as a password, over the engine's input control; and
// an on/off switch whose knob slides at a fixed speed on the runtime's clock.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "zarnikui/core/element.hpp"

namespace zarnikui {

class PseudoBorder;
class FocusBorder;

class TextInput : public Element {
public:
    // `text` false makes a password field (the control masks what it shows).
    TextInput(ResourceId id, Element* parent, bool text);
    ~TextInput() override;

    // Stores and shows the text; calls no callback.
    void set_text(std::string_view text) override;
    const std::string& get_text() const { return text_; }
    // Called once per change the control reports.
    void add_text_changed_callback(std::function<void(const std::string&)> callback) {
        text_changed_callbacks_.push_back(std::move(callback));
    }
    void set_focus_callback(std::function<void(bool)> callback) { focus_callback_ = std::move(callback); }

    void process_event(const Event& event) override;
    std::string_view get_type_name() const override { return "TextInput"; }

private:
    std::string text_;
    std::vector<std::function<void(const std::string&)>> text_changed_callbacks_;
    std::function<void(bool)> focus_callback_;
    Style focus_style_{ResourceId{}};
};

// Palette indices of a toggle's colours in one state.
struct ToggleColors {
    int32_t border;
    int32_t background;
    int32_t knob;
    int32_t knob_disabled;
};

class Toggle : public Element {
public:
    // Knob speed while it slides, in dp per second.
    static constexpr float knob_speed = 740;

    Toggle(ResourceId id, Element* parent, bool large);
    ~Toggle() override;

    // The knob jumps; no callback.
    void set_checked(bool checked) { set_checked_internal(checked, false, false, false); }
    bool is_checked() const { return checked_; }
    // Called at the click, before the knob has moved.
    void add_checked_callback(std::function<void(bool)> callback) { checked_callbacks_.push_back(std::move(callback)); }
    // Told when the switch gains (true) or loses focus.
    void set_focus_callback(std::function<void(bool)> callback) { focus_callback_ = std::move(callback); }
    float get_knob_position() const { return knob_position_; }
    Element* get_knob() const { return knob_; }

    virtual ToggleColors get_unchecked_colors() const;
    virtual ToggleColors get_checked_colors() const;
    virtual void set_checked_internal(bool checked, bool animate, bool force, bool notify);

    void process_event(const Event& event) override;
    std::string_view get_type_name() const override { return "Toggle"; }

private:
    float target_position() const;
    void set_part_looks(std::string_view name, bool enabled);
    void apply_colors();

    Element* knob_ = nullptr;
    PseudoBorder* pseudo_border_ = nullptr;
    FocusBorder* focus_border_ = nullptr;
    float knob_position_ = 0;
    uint64_t last_update_time_ = 0;
    std::vector<std::function<void(bool)>> checked_callbacks_;
    std::function<void(bool)> focus_callback_;
    // By part (toggle, pseudo border, knob), then look: hover, focus, disabled, checked,
    // hover+checked, focus+checked, disabled+checked.
    std::array<std::array<std::unique_ptr<Style>, 7>, 3> looks_;
    bool checked_ = false;
    bool large_;
};

} // namespace zarnikui
