// Element values, attributes and geometry: small operations that act on the engine element at
// once.
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>

#include "uiengine/controls.hpp"
#include "zarnikui/core/element.hpp"

namespace zarnikui {

namespace {

// Toward zero to 64 bits, then the low 32 bits (so -1.5 gives 4294967295). NaN gives 0 and
// values past the 64-bit range saturate: converting them directly would be undefined.
uint32_t to_u32(double value) {
    if (std::isnan(value)) {
        return 0;
    }
    int64_t whole;
    if (value >= 9223372036854775807.0) {
        whole = std::numeric_limits<int64_t>::max();
    } else if (value <= -9223372036854775808.0) {
        whole = std::numeric_limits<int64_t>::min();
    } else {
        whole = int64_t(value);
    }
    return uint32_t(uint64_t(whole));
}

// A geometry read-out of the engine element; 0 once it is gone.
template <typename Read>
float read_base(const Element& e, Read read) {
    uiengine::Element* base = e.get_base();
    return base != nullptr ? read(*base) : 0.0f;
}

} // namespace

uint32_t Element::get_input_value_u32() const {
    InputValue value = get_input_value();
    if (const auto* u = std::get_if<uint32_t>(&value)) {
        return *u;
    }
    if (const auto* f = std::get_if<float>(&value)) {
        return to_u32(*f);
    }
    if (const auto* d = std::get_if<double>(&value)) {
        return to_u32(*d);
    }
    return 0;
}

float Element::get_input_value_float() const {
    InputValue value = get_input_value();
    if (const auto* u = std::get_if<uint32_t>(&value)) {
        return float(*u);
    }
    if (const auto* f = std::get_if<float>(&value)) {
        return *f;
    }
    if (const auto* d = std::get_if<double>(&value)) {
        return float(*d);
    }
    return 0;
}

std::string Element::get_input_text() const {
    uiengine::Element* base = get_base();
    const uiengine::Variant* value = base != nullptr ? base->GetAttribute("value") : nullptr;
    return value != nullptr ? value->to_string() : std::string();
}

void Element::set_input_text(std::string_view text) { set_attribute("value", std::string(text)); }

void Element::set_attribute(const std::string& name, const std::string& value) {
    if (uiengine::Element* base = get_base()) {
        base->SetAttribute(name, value);
    }
}

void Element::set_src(std::string_view src) { set_attribute("src", std::string(src)); }

void Element::set_select_value(std::string_view value) {
    uiengine::Element* base = get_base();
    if (base == nullptr || base->GetTagName() != "select") {
        return;
    }
    if (auto* select = dynamic_cast<uiengine::ElementFormControl*>(base)) {
        select->SetValue(std::string(value));
    }
}

Element Element::get_select_child(std::string_view tag) const {
    if (uiengine::Element* base = get_base()) {
        for (int i = 0; i < base->GetNumChildren(true); ++i) {
            uiengine::Element* child = base->GetChild(i);
            if (child->GetTagName() == tag) {
                return Element(ResourceId{0}, child);
            }
        }
    }
    throw std::runtime_error("Select element has no child with the specified tag name");
}

bool Element::is_rml_pseudo_class_set(const std::string& name) const {
    uiengine::Element* base = get_base();
    return base != nullptr && base->IsPseudoClassSet(name);
}

float Element::get_absolute_left() const {
    return read_base(*this, [](uiengine::Element& b) { return b.GetAbsoluteOffset(uiengine::BoxArea::Border).x; });
}
float Element::get_absolute_top() const {
    return read_base(*this, [](uiengine::Element& b) { return b.GetAbsoluteOffset(uiengine::BoxArea::Border).y; });
}
float Element::get_offset_top() const {
    return read_base(*this, [](uiengine::Element& b) { return b.GetOffsetTop(); });
}
float Element::get_client_width() const {
    return read_base(*this, [](uiengine::Element& b) { return b.GetClientWidth(); });
}
float Element::get_client_height() const {
    return read_base(*this, [](uiengine::Element& b) { return b.GetClientHeight(); });
}
float Element::get_scroll_left() const {
    return read_base(*this, [](uiengine::Element& b) { return b.GetScrollLeft(); });
}
float Element::get_scroll_top() const {
    return read_base(*this, [](uiengine::Element& b) { return b.GetScrollTop(); });
}

void Element::set_scroll_left(float x, bool smooth) {
    if (uiengine::Element* base = get_base()) {
        base->ScrollTo({x, base->GetScrollTop()}, smooth);
    }
}

} // namespace zarnikui
