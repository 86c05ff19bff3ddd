// The theme colour names in colour values, and the "zarnik-color" tag.
#include "zarnikui/core/color_parser.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "uiengine/factory.hpp"
#include "zarnikui/core/element.hpp"
#include "zarnikui/theme/theme.hpp"

namespace zarnikui {

namespace {

using uiengine::Colourb;

struct NameTable {
    std::once_flag filled;
    std::unordered_map<std::string, Colourb> colours;
};

// Written once, before any parsing; only read afterwards, from any thread.
NameTable& names() {
    static NameTable table;
    return table;
}

void fill_names(std::unordered_map<std::string, Colourb>& table) {
    for (const auto& [name, colour] : uiengine::html_colour_names()) {
        table[name] = colour;
    }
    for (int32_t i = 0; i < theme::color_count; ++i) {
        std::string name = theme::color_name(i);
        std::transform(name.begin(), name.end(), name.begin(),
                       [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
        const Color& c = *theme::get_color(i);
        table[name] = {c.r, c.g, c.b, c.a};
    }
}

// Truncated toward zero and clamped to a channel; NaN is 0 (converting it would be undefined).
int to_channel(double value) {
    if (std::isnan(value)) {
        return 0;
    }
    return int(std::clamp(std::trunc(value), 0.0, 255.0));
}

// A percentage is of 255 (2.55 per cent, in single precision); anything else is the number's
// leading integer.
int parse_channel(const std::string& value) {
    if (!value.empty() && value.back() == '%') {
        float percent = float(std::strtod(value.substr(0, value.size() - 1).c_str(), nullptr));
        return to_channel(percent * 2.55f);
    }
    return to_channel(double(std::strtol(value.c_str(), nullptr, 10)));
}

// Alpha: a percentage as a channel, otherwise a fraction of 1 (so "0.5" is 127).
int parse_alpha(const std::string& value) {
    if (!value.empty() && value.back() == '%') {
        return parse_channel(value);
    }
    return to_channel(std::strtod(value.c_str(), nullptr) * 255.0);
}

std::optional<Colourb> parse_rgb(std::string_view text) {
    std::size_t open = text.find('(');
    if (open == std::string_view::npos) {
        return std::nullopt;
    }
    std::size_t close = text.rfind(')');
    std::string_view inside =
        close == std::string_view::npos || close < open ? text.substr(open + 1) : text.substr(open + 1, close - open - 1);
    std::vector<std::string> values = uiengine::split_outside_parens(inside, ',');
    bool with_alpha = text.size() > 3 && text[3] == 'a';
    if (values.size() != (with_alpha ? 4u : 3u)) {
        return std::nullopt;
    }
    if (!with_alpha) {
        values.emplace_back("255");
    }
    return Colourb{uint8_t(parse_channel(values[0])), uint8_t(parse_channel(values[1])),
                   uint8_t(parse_channel(values[2])), uint8_t(parse_alpha(values[3]))};
}

} // namespace

PropertyParserColorHack::PropertyParserColorHack() {
    NameTable& table = names();
    std::call_once(table.filled, [&] { fill_names(table.colours); });
}

bool PropertyParserColorHack::ParseValue(uiengine::Property& property, const std::string& value,
                                         const std::map<std::string, int>&) const {
    if (value.empty()) {
        return false;
    }
    std::optional<Colourb> colour;
    if (value[0] == '#') {
        if (Colourb hex; uiengine::parse_hex_colour(value, hex)) {
            colour = hex;
        }
    } else if (value.compare(0, 3, "rgb") == 0) {
        colour = parse_rgb(value);
    } else {
        const auto& table = names().colours;
        auto it = table.find(uiengine::to_lower(value));
        if (it != table.end()) {
            colour = it->second;
        }
    }
    if (!colour) {
        return false;
    }
    property.value = *colour;
    property.unit = uiengine::Unit::COLOUR;
    return true;
}

ElementColor::ElementColor(const std::string& tag) : uiengine::Element(tag) {
    SetProperty(uiengine::PropertyId::Display, uiengine::Property(int(uiengine::keyword::DisplayInline),
                                                                  uiengine::Unit::KEYWORD));
}

void ElementColor::OnAttributeChange(const uiengine::ElementAttributes& changed) {
    uiengine::Element::OnAttributeChange(changed);
    static const std::pair<const char*, int32_t> colours[] = {
        {"primary", theme::Primary}, {"secondary", theme::Secondary}, {"warning", theme::Warning},
        {"danger", theme::Danger},   {"success", theme::Success},
    };
    for (const auto& [name, value] : changed) {
        for (const auto& [attribute, index] : colours) {
            if (name == attribute) {
                // A view of this engine element, dropped at once, that leaves it in place.
                zarnikui::Element view(ResourceId{0}, this);
                view.set_color_theme(index, -1);
            }
        }
    }
}

void install_color_parser() {
    uiengine::StyleSheetSpecification::instance().set_parser("color", std::make_unique<PropertyParserColorHack>());
}

void register_element_color() {
    static uiengine::ElementInstancerGeneric<ElementColor> instancer;
    uiengine::Factory::RegisterElementInstancer("zarnik-color", &instancer);
}

} // namespace zarnikui
