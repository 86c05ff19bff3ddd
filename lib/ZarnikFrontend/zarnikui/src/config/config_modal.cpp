#include "zarnikui/config/config_modal.hpp"

#include <stdexcept>
#include <vector>

#include "ozarur/runtime_state.hpp"
#include "zarnik/data_folder.hpp"
#include "zarnikinput/profiles_file.hpp"
#include "zarnikui/config/registry.hpp"
#include "zarnikui/core/ui_context.hpp"
#include "zarnikui/elements/button.hpp"
#include "zarnikui/elements/config_options_page.hpp"
#include "zarnikui/elements/config_page.hpp"
#include "zarnikui/elements/containers.hpp"
#include "zarnikui/mod_ui/mod_menu.hpp"
#include "zarnikui/mod_ui/prompt.hpp"

namespace zarnikui::config {

namespace {

struct ModalState {
    std::vector<ConfigModalTab> tabs;
    bool configs_loaded = false;
    TabbedModal* modal = nullptr;
};

ModalState& state() {
    static ModalState s;
    return s;
}

[[noreturn]] void no_tab(const std::string& id) {
    throw std::runtime_error("No tab with ID '" + id + "' has been added to the config modal.");
}

TabbedModal& modal() {
    if (state().modal == nullptr) {
        throw std::runtime_error("Config modal has not been initialized.");
    }
    return *state().modal;
}

} // namespace

bool confirm_config_tab_close(const std::string& id, const std::string& name, TabCloseContext context) {
    zarnik::config::Config& config = get_config(id);
    if (!config.requires_confirmation() || !config.has_pending_changes()) {
        return true;
    }
    auto then = [context] {
        if (context == TabCloseContext::ModalClose) close_config_modal();
    };
    open_confirm_prompt(
        name + " options have unapplied changes.", "Would you like to apply or discard the changes?", "Apply",
        "Discard",
        [id, then] {
            get_config(id).apply_pending();
            then();
        },
        [id, then] {
            get_config(id).discard_pending();
            then();
        },
        ButtonStyle::Success, ButtonStyle::Danger, true);
    return false;
}

void save_config_tab(const std::string& id) {
    zarnik::config::Config& config = get_config(id);
    if (!config.requires_confirmation()) {
        config.apply_pending();
    }
}

zarnik::config::Config& create_config_tab(const std::string& name, const std::string& id, bool requires_confirmation) {
    zarnik::config::Config& config = register_config(name, id, requires_confirmation);
    add_config_modal_tab(
        name, id,
        [id](ContextId context, Element* content) {
            zarnik::config::Config* shown = nullptr;
            try {
                shown = &get_config(id);
            } catch (const std::runtime_error&) {
                throw std::runtime_error("No config with ID '" + id + "' has been added to the config modal.");
            }
            context.create_element<ConfigPageOptionsMenu>(content, shown, true);
        },
        [id, name](TabCloseContext context) { return confirm_config_tab_close(id, name, context); },
        [id](TabCloseContext) { save_config_tab(id); });
    return config;
}

void add_config_modal_tab(const std::string& name, const std::string& id,
                          std::function<void(ContextId, Element*)> build,
                          std::function<bool(TabCloseContext)> can_close, std::function<void(TabCloseContext)> on_close) {
    state().tabs.push_back({name, id, std::move(build), std::move(can_close), std::move(on_close), false});
}

void finalize() {
    if (state().configs_loaded) {
        throw std::runtime_error("Configurations have already been loaded.");
    }
    load_registered_configs();
    zarnik::input::load_input_profiles(zarnik::get_data_folder() / "controls.json");
    state().configs_loaded = true;
}

void init_modal() {
    ModalState& s = state();
    if (!s.configs_loaded) {
        throw std::runtime_error("Configurations have not been loaded. Call zarnikui::config::finalize() first.");
    }
    if (s.modal != nullptr) {
        throw std::runtime_error("Config modal has already been initialized.");
    }
    s.modal = TabbedModal::create(ModalType::Default);
    ContextId context = s.modal->context;
    context.open();
    for (const ConfigModalTab& tab : s.tabs) {
        s.modal->add_tab(tab.name, tab.id, tab.build, tab.can_close, tab.on_close);
        if (tab.hidden) {
            s.modal->set_tab_visible(tab.id, false);
        }
    }
    s.modal->select_tab(0);
    Element* icons = s.modal->header->right;
    auto* quit = context.create_element<IconButton>(icons, "icons/Quit.svg", ButtonStyle::Basic, 56);
    quit->add_pressed_callback([] {
        if (ozarur::is_game_started()) {
            open_quit_game_prompt();
        } else {
            ozarur::request_exit();
        }
    });
    auto* close = context.create_element<IconButton>(icons, "icons/X.svg", ButtonStyle::Basic, 56);
    close->add_pressed_callback([] { close_config_modal(); });
    context.close();
}

void set_tab_visible(const std::string& id, bool visible) {
    ModalState& s = state();
    if (s.modal != nullptr) {
        s.modal->set_tab_visible(id, visible);
        return;
    }
    for (ConfigModalTab& tab : s.tabs) {
        if (tab.id == id) {
            tab.hidden = !visible;
            return;
        }
    }
    no_tab(id);
}

ContextId get_config_modal_context() { return modal().context; }

void select_config_modal_tab(const std::string& id) {
    if (state().modal == nullptr) {
        no_tab(id);
    }
    state().modal->open_tab(id);
}

void show_config_modal() { modal().open(); }

void close_config_modal() { modal().close(); }

TabbedModal* get_config_modal() { return state().modal; }

zarnik::config::Config& create_general_tab(const GeneralTabOptions& options, const std::string& name) {
    zarnik::config::Config& general = create_config_tab(name, "general", false);
    add_general_options(general, options);
    return general;
}

zarnik::config::Config& create_sound_tab(const std::string& name) {
    zarnik::config::Config& sound = create_config_tab(name, "sound", false);
    add_sound_options(sound);
    return sound;
}

zarnik::config::Config& create_graphics_tab(const std::string& name) {
    zarnik::config::Config& graphics = create_config_tab(name, "graphics", false);
    add_graphics_options(graphics);
    return graphics;
}

void create_mods_tab(const std::string& name) {
    add_config_modal_tab(
        name, "mods", [](ContextId context, Element* content) { context.create_element<ModMenu>(content); }, nullptr,
        nullptr);
    ModMenu::set_refresh_pending(false);
}

void reset_config_modal() {
    state() = {};
    reset_config_registry();
}

} // namespace zarnikui::config
