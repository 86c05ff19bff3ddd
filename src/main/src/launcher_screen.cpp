#include "vessik/launcher_screen.hpp"

#include <filesystem>
#include <vector>

#include "ozarur/platform/file_read.hpp"
#include "vessik/host_callbacks.hpp"
#include "vessik/launcher.hpp"
#include "vessik/tracks/prewarm.hpp"
#include "zarnik/game_registry.hpp"
#include "zarnikui/config/config_modal.hpp"
#include "zarnikui/core/ui_context.hpp"
#include "zarnikui/core/ui_state.hpp"
#include "zarnikui/elements/game_option.hpp"
#include "zarnikui/elements/label.hpp"
#include "zarnikui/frame/frame.hpp"
#include "zarnikui/frame/handoff.hpp"
#include "zarnikui/frame/renderer_hooks.hpp"
#include "zarnikui/launcher/launcher.hpp"
#include "zarnikui/theme/theme.hpp"
#include "zarnikui/ui_fonts.hpp"

namespace vessik {

namespace {

using zarnikui::Element;
using zarnikui::Unit;

constexpr const char* logo_image = "?/vessik/launcher_logo";
constexpr std::uintmax_t max_logo_size = 16 * 1024 * 1024;

struct Screen {
    zarnikui::LauncherMenu* menu = nullptr;
    zarnikui::GameOptionsMenu* options = nullptr;
    Element* progress_box = nullptr;
    Element* bar_fill = nullptr;
    Element* status = nullptr;
    std::vector<zarnikui::GameOption*> entries;
    std::string shown_text;
    bool first_frame_seen = false;
    bool entries_hidden = false;
    bool started = false;
};
Screen g_screen;

Element* div(Element* parent) {
    return zarnikui::get_current_context().create_element<Element>(parent, 0u, "div", false);
}

} // namespace

std::string launcher_status_text(const std::string& current_item, bool finished) {
    if (!current_item.empty()) return "Building " + current_item;
    return finished ? "Starting" : "Getting ready";
}

void launcher_init(zarnikui::LauncherMenu* menu) {
    g_screen = Screen{};
    g_screen.menu = menu;
    const zarnik::GameEntry& game = builtin_game_table().front();
    zarnikui::GameOptionsMenu* options =
        menu->set_game_options_menu(game.game_id, game.mod_game_id, game.display_name, game.launcher_thumbnail, 1);
    g_screen.options = options;
    zarnikui::ContextId context = zarnikui::get_current_context();

    ozarur::platform::FileBytes logo = ozarur::platform::read_regular_file("assets/logo.png", max_logo_size);
    if (!logo.bytes.empty()) {
        zarnikui::queue_texture_upload(logo_image, std::move(logo.bytes));
        auto* image = context.create_element<zarnikui::Image>(options, logo_image);
        image->set_width(640, Unit::Dp);
        image->set_height(640, Unit::Dp);
        image->set_margin_bottom(16, Unit::Dp);
        menu->remove_title();
        options->set_bottom(12, Unit::Percent);
    }

    Element* box = div(options);
    box->set_display(zarnikui::Display::None);
    box->set_flex_direction(zarnikui::FlexDirection::Column);
    box->set_align_items(zarnikui::AlignItems::Center);
    box->set_width(640, Unit::Dp);
    box->set_margin_left_auto();
    box->set_margin_right_auto();
    Element* track = div(box);
    track->set_width(100, Unit::Percent);
    track->set_height(14, Unit::Dp);
    track->set_border_radius(7, Unit::Dp);
    track->set_background_color_theme(12, -1);
    track->set_position(zarnikui::Position::Relative);
    Element* fill = div(track);
    fill->set_position(zarnikui::Position::Absolute);
    fill->set_left(0, Unit::Dp);
    fill->set_top(0, Unit::Dp);
    fill->set_width(0, Unit::Percent);
    fill->set_height(100, Unit::Percent);
    fill->set_border_radius(7, Unit::Dp);
    fill->set_background_color_theme(16, -1);
    auto* status = context.create_element<zarnikui::Label>(box, "", 5);
    status->set_text_transform(zarnikui::TextTransform::Uppercase);
    status->set_color_theme(7, -1);
    status->set_text_align(zarnikui::TextAlign::Center);
    status->set_margin_top(12, Unit::Dp);
    g_screen.progress_box = box;
    g_screen.bar_fill = fill;
    g_screen.status = status;

    if (zarnik::is_rom_valid(game.game_id)) {
        options->hide();
        menu->hide();
    }
    g_screen.entries.push_back(options->add_start_game_or_load_rom_option("Locate ROM", "Locate ROM"));
    g_screen.entries.push_back(options->add_exit_option("Exit"));
}

namespace {

// The launcher is shown again after a start that failed: its entries come back in place of the
// progress box, so the user can start again (or locate another ROM) or leave.
void restore_entries(zarnikui::LauncherMenu* menu) {
    // Only what is hidden is brought back: an element never hidden has no display to restore.
    auto show = [](Element* element) {
        if (element->get_display() == zarnikui::Display::None) element->unhide();
    };
    g_screen.started = false;
    g_screen.entries_hidden = false;
    for (zarnikui::GameOption* entry : g_screen.entries) show(entry);
    g_screen.progress_box->set_display(zarnikui::Display::None);
    show(menu);
    show(g_screen.options);
}

} // namespace

void launcher_frame(zarnikui::LauncherMenu* menu) {
    if (menu != g_screen.menu) return;
    launcher_update();
    LauncherPhase phase = launcher_phase();
    if (phase == LauncherPhase::waiting_for_rom || phase == LauncherPhase::start_failed) {
        if (g_screen.started || g_screen.entries_hidden) restore_entries(menu);
        return;
    }
    if (g_screen.started) return;
    if (!g_screen.first_frame_seen) {
        g_screen.first_frame_seen = true;
        g_screen.options->hide();
        menu->hide();
    }
    prewarm::Status status = prewarm::get_status();
    if ((status.active || g_screen.entries_hidden) && !g_screen.entries_hidden) {
        g_screen.entries_hidden = true;
        for (zarnikui::GameOption* entry : g_screen.entries) entry->hide();
        menu->unhide();
        g_screen.options->unhide();
        g_screen.progress_box->set_display(zarnikui::Display::Flex);
    }
    bool finished = prewarm::is_finished();
    std::string text = launcher_status_text(status.current_item, finished || status.finished);
    if (text != g_screen.shown_text) {
        g_screen.shown_text = text;
        g_screen.status->set_text(text);
    }
    g_screen.bar_fill->set_width(launcher_shown_progress() * 100.0f, Unit::Percent);
    if (phase == LauncherPhase::start_requested) {
        // The step asked for the game: every context goes, and the launcher is not shown again.
        g_screen.started = true;
        zarnikui::hide_all_contexts();
    }
}

void set_up_program_ui() {
    zarnikui::register_primary_font("Inter-Regular.otf", "Inter");
    std::span<const zarnik::GameEntry> games = builtin_game_table();
    zarnikui::set_launcher_games({games.begin(), games.end()});
    zarnikui::register_launcher_init_callback(launcher_init);
    zarnikui::register_launcher_update_callback(launcher_frame);
    zarnikui::config::create_general_tab({}, "General");
    zarnikui::config::create_mods_tab("Mods");
    zarnikui::config::finalize();
    zarnikui::install_ui_input_hooks();
}

} // namespace vessik
