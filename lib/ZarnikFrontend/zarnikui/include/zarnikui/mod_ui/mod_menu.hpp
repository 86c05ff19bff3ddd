#pragma once
// The settings modal's Mods tab: the current game's mods by name, each marked enabled or not.
// The mod system sits above the UI, so the program hands the menu its list through a source
// set at start-up; without one the menu shows that no mods are installed.
#include <functional>
#include <string>
#include <vector>

#include "zarnikui/core/element.hpp"
#include "zarnikui/core/handles.hpp"

namespace zarnikui {

struct ModMenuEntry {
    std::string id;
    std::string name;
    bool enabled = false;
};
using ModMenuSource = std::function<std::vector<ModMenuEntry>()>;

// Start-up, before the modal is built; read on the UI thread.
void set_mod_menu_source(ModMenuSource source);

class ModMenu : public Element {
public:
    ModMenu(ResourceId id, Element* parent);
    ~ModMenu() override;
    // When a menu exists: marks it for a refresh (re-reading the list) at its next update.
    // Any thread; the menu's context is opened for the request when it is not open here.
    static void set_refresh_pending(bool scan);
    void refresh();
    void process_event(const Event& event) override;
    std::string_view get_type_name() const override { return "ModMenu"; }
    Element* get_list() const { return list_; }

private:
    ContextId context_;
    Element* list_ = nullptr;
    bool refresh_pending_ = false;
};

} // namespace zarnikui
