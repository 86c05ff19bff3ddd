#pragma once
// Shows one input binding on a controls page: the binding's text, a fallback shown instead when
// the binding is empty ("UNKNOWN"), and an indicator shown while the page waits for a new
// binding. The page fills the fallback and the indicator with what it wants shown.
#include <string>
#include <string_view>

#include "zarnikui/core/element.hpp"

namespace zarnikui {

class Label;

class BindingDisplay : public Element {
public:
    BindingDisplay(ResourceId id, Element* parent);
    void set_binding_text(std::string_view text);
    void set_capturing(bool capturing);
    bool is_capturing() const { return capturing_; }
    const std::string& get_binding_text() const { return text_; }
    Label* get_label() const { return label_; }
    Element* get_fallback() const { return fallback_; }
    Element* get_indicator() const { return indicator_; }
    std::string_view get_type_name() const override { return "BindingDisplay"; }

private:
    bool capturing_ = false;
    std::string text_;
    Label* label_ = nullptr;
    Element* fallback_ = nullptr;
    Element* indicator_ = nullptr;
};

} // namespace zarnikui
