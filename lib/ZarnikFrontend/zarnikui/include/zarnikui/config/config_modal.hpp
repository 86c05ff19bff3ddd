#pragma once
// The settings modal: one tab per settings page, in the order the pages were added, with a quit
// and a close icon in its header. Configuration tabs show one registered configuration through
// the configuration options page; other pages bring their own builders.
//
// Order: at start-up (main thread) the creators and add_config_modal_tab register everything,
// set_tab_visible marks tabs, finalize loads every configuration once; then the UI set-up (UI
// thread, no context open) calls init_modal. Errors are std::runtime_error with the texts below.
#include <functional>
#include <string>

#include "zarnikui/config/config.hpp"
#include "zarnikui/config/settings.hpp"
#include "zarnikui/core/handles.hpp"
#include "zarnikui/elements/modal.hpp"

namespace zarnikui::config {

struct ConfigModalTab {
    std::string name;
    std::string id;
    std::function<void(ContextId, Element*)> build;
    std::function<bool(TabCloseContext)> can_close;  // may be empty
    std::function<void(TabCloseContext)> on_close;   // may be empty
    bool hidden = false;
};

// Registers the configuration and its tab: the page shows it, leaving the tab saves it (or, when
// it waits for confirmation with pending changes, asks to apply or discard first).
zarnik::config::Config& create_config_tab(const std::string& name, const std::string& id, bool requires_confirmation);
void add_config_modal_tab(const std::string& name, const std::string& id,
                          std::function<void(ContextId, Element*)> build,
                          std::function<bool(TabCloseContext)> can_close, std::function<void(TabCloseContext)> on_close);
// Loads every registered configuration and "controls.json". Second call:
// "Configurations have already been loaded."
void finalize();
// Before finalize: "Configurations have not been loaded. Call zarnikui::config::finalize() first.";
// second call: "Config modal has already been initialized."
void init_modal();
// Before the modal exists an unknown id is "No tab with ID '<id>' has been added to the config
// modal."; afterwards the modal ignores it.
void set_tab_visible(const std::string& id, bool visible);
// These three: "Config modal has not been initialized." before init_modal (selecting: the
// "No tab with ID" text).
ContextId get_config_modal_context();
void select_config_modal_tab(const std::string& id);
void show_config_modal();
void close_config_modal();
// The modal, null before init_modal (tests and the UI's own checks).
TabbedModal* get_config_modal();

// The built-in tabs: their configurations with the options of settings.hpp.
zarnik::config::Config& create_general_tab(const GeneralTabOptions& options, const std::string& name);
zarnik::config::Config& create_sound_tab(const std::string& name);
zarnik::config::Config& create_graphics_tab(const std::string& name);
// The mod menu's tab; no configuration.
void create_mods_tab(const std::string& name);

// The close check and close action of a configuration's tab: true when the configuration
// applies at once or has nothing pending, else the apply-or-discard prompt opens (closing the
// modal after either answer when it was closing) and the tab stays; leaving saves a
// configuration that applies at once.
bool confirm_config_tab_close(const std::string& id, const std::string& name, TabCloseContext context);
void save_config_tab(const std::string& id);

// Forgets the tabs, the modal pointer, the loaded flag and the registry (tests only; the
// modal's context is left to the UI's own tear-down).
void reset_config_modal();

} // namespace zarnikui::config
