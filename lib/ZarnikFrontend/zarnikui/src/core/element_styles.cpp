// Pseudo-class styles: styles that apply to an element while all of their names are enabled.
#include "zarnikui/core/element.hpp"

namespace zarnikui {

void Element::add_style_for_pseudo_classes(Style* style, std::initializer_list<std::string_view> names) {
    auto index = uint32_t(styles_.size());
    uint32_t waiting = 0;
    for (std::string_view name : names) {
        style_name_index_map_.emplace(name, index);
        if (!style_active_set_.contains(name)) {
            ++waiting;
        }
    }
    styles_.push_back(style);
    // Nothing is applied here: a style that applies at once first shows at the next change.
    styles_counter_.push_back(waiting);
}

void Element::add_style(Style* style, std::string_view name) { add_style_for_pseudo_classes(style, {name}); }

void Element::set_style_enabled(std::string_view name, bool enable) {
    if (enable == style_active_set_.contains(name)) {
        return;
    }
    if (enable) {
        style_active_set_.insert(name);
    } else {
        style_active_set_.erase(name);
    }
    auto [first, last] = style_name_index_map_.equal_range(name);
    for (auto it = first; it != last; ++it) {
        if (enable) {
            --styles_counter_[it->second];
        } else {
            ++styles_counter_[it->second];
        }
    }
    apply_styles();
}

void Element::apply_styles() {
    apply_style(*this);
    for (std::size_t i = 0; i < styles_.size(); ++i) {
        if (styles_counter_[i] == 0) {
            apply_style(*styles_[i]);
        }
    }
}

void Element::apply_style(const Style& style) {
    uiengine::Element* base = get_base();
    if (base == nullptr) {
        return;
    }
    // Only what differs is written, so an unchanged look changes nothing in the engine.
    for (const auto& [id, property] : style.get_properties()) {
        const uiengine::Property* current = base->GetLocalProperty(id);
        if (current == nullptr || *current != property) {
            base->SetProperty(id, property);
        }
    }
}

} // namespace zarnikui
