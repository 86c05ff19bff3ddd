#pragma once
// A horizontal numeric slider: the value's text, then a track with a round handle. Presses and
// drags on the track, the left and right keys and left/right navigation change the value and
// notify; the setters change it silently. Changes of minimum, maximum, step or precision show
// at the next value change.
#include <cstdint>
#include <functional>
#include <vector>

#include "zarnikui/core/element.hpp"

namespace zarnikui {

class Clickable;
class Label;

// How the value reads: "%.*f" with the precision, a truncated percentage, or a truncated
// integer (also for any other value).
enum class SliderType : uint32_t { Double = 0, Percent = 1, Integer = 2 };

class Slider : public Element {
public:
    Slider(ResourceId id, Element* parent, SliderType type);
    ~Slider() override;

    // Snapped to the step; not clamped; no callbacks.
    void set_value(double value);
    double get_value() const { return value_; }
    void set_min_value(double value) { min_value_ = value; }
    void set_max_value(double value) { max_value_ = value; }
    void set_step_value(double value) { step_value_ = value; }
    void set_precision(int32_t precision) { precision_ = precision; }
    void add_value_changed_callback(std::function<void(double)> callback) {
        value_changed_callbacks_.push_back(std::move(callback));
    }
    void set_focus_callback(std::function<void(bool)> callback) { focus_callback_ = std::move(callback); }

    Label* get_value_label() const { return value_label_; }
    Clickable* get_track_area() const { return track_area_; }
    Clickable* get_handle() const { return handle_; }

    bool pre_process_event(uiengine::Event& event) override;
    void process_event(const Event& event) override;
    InputValue get_input_value() const override { return value_; }
    void set_input_value(const InputValue& value) override;
    std::string_view get_type_name() const override { return "Slider"; }

private:
    void set_value_internal(double value, bool force, bool notify);
    void step_by(double delta);
    void pointer_at(float x);

    SliderType type_;
    Label* value_label_ = nullptr;
    Clickable* track_area_ = nullptr;
    Clickable* track_bar_ = nullptr;
    Clickable* handle_ = nullptr;
    double value_ = 50;
    double min_value_ = 0;
    double max_value_ = 100;
    double step_value_ = 0;
    int32_t precision_ = 0;
    std::vector<std::function<void(double)>> value_changed_callbacks_;
    std::function<void(bool)> focus_callback_;
};

} // namespace zarnikui
