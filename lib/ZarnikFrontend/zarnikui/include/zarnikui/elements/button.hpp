#pragma once
// The three buttons: a text button, a round icon button and a pill with an optional icon and
// text. Each carries one of seven colour presets and a size in dp, switches its hover, focus,
// disabled and hover-while-disabled looks by pseudo-class, wears a focus ring and calls its
// pressed callbacks in order on every click while enabled.
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "zarnikui/core/element.hpp"

namespace zarnikui {

class Label;
class Svg;

// Mods pass these numbers; a value outside 0 to 6 is stored and otherwise ignored.
enum class ButtonStyle : uint32_t { Primary = 0, Secondary = 1, Tertiary = 2, Success = 3, Warning = 4, Danger = 5, Basic = 6 };

// What the three buttons share: the preset, the looks, the callbacks and the event handling.
class ButtonBase : public Element {
public:
    ~ButtonBase() override;
    // Stores the preset and recolours every look at once.
    void set_style(ButtonStyle style);
    ButtonStyle get_style() const { return style_; }
    int32_t get_size() const { return size_; }
    void add_pressed_callback(std::function<void()> callback) { pressed_callbacks_.push_back(std::move(callback)); }
    void process_event(const Event& event) override;

protected:
    enum class Kind { Text, Icon, Pill };
    ButtonBase(ResourceId id, Element* parent, Kind kind, ButtonStyle style, int32_t size);
    // Done once all children exist.
    void finish_construction(ButtonStyle style);

    Kind kind_;
    ButtonStyle style_;
    int32_t size_;
    Style hover_style_;
    Style focus_style_;
    Style disabled_style_;
    Style hover_disabled_style_;
    bool looks_registered_ = false;
    std::vector<std::function<void()>> pressed_callbacks_;
    Svg* icon_ = nullptr;
};

class Button : public ButtonBase {
public:
    Button(ResourceId id, Element* parent, std::string_view text, ButtonStyle style, int32_t size = 72);
    void set_text(std::string_view text) override;
    Label* get_label() const { return label_; }
    std::string_view get_type_name() const override { return "Button"; }

private:
    Label* label_ = nullptr;
};

class IconButton : public ButtonBase {
public:
    IconButton(ResourceId id, Element* parent, std::string_view svg_path, ButtonStyle style, int32_t size = 56);
    Svg* get_icon() const { return icon_; }
    std::string_view get_type_name() const override { return "IconButton"; }
};

class PillButton : public ButtonBase {
public:
    // An empty text gives no label, an empty path no icon.
    PillButton(ResourceId id, Element* parent, std::string_view text, std::string_view svg_path, ButtonStyle style,
               int32_t size = 56);
    Svg* get_icon() const { return icon_; }
    std::string_view get_type_name() const override { return "PillButton"; }
};

} // namespace zarnikui
