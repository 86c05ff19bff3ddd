#include "zarnikui/elements/binding_display.hpp"

#include "zarnikui/core/ui_context.hpp"
#include "zarnikui/elements/label.hpp"

namespace zarnikui {

BindingDisplay::BindingDisplay(ResourceId id, Element* parent) : Element(id, parent, 0, "div", false) {
    set_position(Position::Relative);
    ContextId context = get_current_context();
    label_ = context.create_element<Label>(this, LabelStyle::Normal);
    fallback_ = context.create_element<Element>(this, 0u, "div", true);
    fallback_->set_display(Display::None);
    indicator_ = context.create_element<Element>(this, 0u, "div", true);
    indicator_->set_position(Position::Absolute);
    indicator_->set_opacity(0);
}

void BindingDisplay::set_binding_text(std::string_view text) {
    text_ = text;
    bool empty = text_ == "UNKNOWN";
    label_->set_text(empty ? std::string_view() : std::string_view(text_));
    label_->set_display(empty ? Display::None : Display::Block);
    fallback_->set_display(empty ? Display::Block : Display::None);
}

void BindingDisplay::set_capturing(bool capturing) {
    capturing_ = capturing;
    label_->set_opacity(capturing ? 0.0f : 1.0f);
    fallback_->set_opacity(capturing ? 0.0f : 1.0f);
    indicator_->set_opacity(capturing ? 1.0f : 0.0f);
    if (capturing) {
        queue_update();
    }
}

} // namespace zarnikui
