#pragma once
// One entry of the launcher's main menu: a full-width button with a large title, lit on hover
// and focus, whose title pulses while it has focus. Pressing it runs its callback.
#include <cstdint>
#include <functional>
#include <string>

#include "zarnikui/core/element.hpp"

namespace zarnikui {

class Label;

class GameOption : public Element {
public:
    // Alignment of the title: 0 start, 1 centre, 2 end; any other value leaves the default.
    GameOption(ResourceId id, Element* parent, std::string title, std::function<void()> pressed_callback,
               int32_t alignment);
    void set_title(std::string title);
    const std::string& get_title() const { return title_; }
    void set_pressed_callback(std::function<void()> callback) { pressed_callback_ = std::move(callback); }
    Label* get_title_label() const { return title_label_; }

    void process_event(const Event& event) override;
    std::string_view get_type_name() const override { return "GameOption"; }

private:
    std::string title_;
    std::function<void()> pressed_callback_;
    Label* title_label_ = nullptr;
    Style hover_style_{ResourceId{}};
    Style focus_style_{ResourceId{}};
    Style disabled_style_{ResourceId{}};
    Style hover_disabled_style_{ResourceId{}};
};

} // namespace zarnikui
