#pragma once
// A plain box that reports clicks, left-button presses and (when built draggable) drags to
// lists of callbacks, with the usual hover and disabled looks. The slider's track and handle
// are made of these.
#include <functional>
#include <vector>

#include "zarnikui/core/element.hpp"

namespace zarnikui {

class Clickable : public Element {
public:
    using PointCallback = std::function<void(float x, float y)>;
    using DragCallback = std::function<void(float x, float y, DragPhase phase)>;

    Clickable(ResourceId id, Element* parent, bool draggable);
    ~Clickable() override;

    // Called in the order added; x and y are the pointer's position in the context. A disabled
    // clickable calls none (mod callbacks still hear its events).
    void add_pressed_callback(PointCallback callback) { pressed_callbacks_.push_back(std::move(callback)); }
    void add_dragged_callback(DragCallback callback) { dragged_callbacks_.push_back(std::move(callback)); }

    void process_event(const Event& event) override;
    std::string_view get_type_name() const override { return "Clickable"; }

private:
    std::vector<PointCallback> clicked_callbacks_;
    std::vector<PointCallback> pressed_callbacks_;
    std::vector<DragCallback> dragged_callbacks_;
};

} // namespace zarnikui
