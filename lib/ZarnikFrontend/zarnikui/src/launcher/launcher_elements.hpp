#pragma once
// A plain "div" in the open context, the building block of the launcher's screens.
#include "zarnikui/core/ui_context.hpp"

namespace zarnikui {

inline Element* make_div(Element* parent, std::string_view tag = "div") {
    return get_current_context().create_element<Element>(parent, 0u, tag, false);
}

} // namespace zarnikui
