#include "gtk_pickers.hpp"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <atomic>
#include <mutex>

namespace zarnikui {

namespace {

namespace fs = std::filesystem;

constexpr uint32_t error_no_gtk = 1;
constexpr uint32_t error_no_chooser = 2;

// GTK starts once, on the first picker thread; later requests run one at a time on threads of
// their own, never two at once.
bool gtk_ready() {
    static std::once_flag once;
    static bool ready = false;
    std::call_once(once, [] { ready = gtk_init_check(nullptr, nullptr); });
    return ready;
}

std::atomic<GtkWidget*> g_shown_dialog{nullptr};

void collect(GtkFileChooser* chooser, std::vector<fs::path>& paths) {
    GSList* files = gtk_file_chooser_get_filenames(chooser);
    for (GSList* it = files; it != nullptr; it = it->next) {
        paths.emplace_back(static_cast<const char*>(it->data));
        g_free(it->data);
    }
    g_slist_free(files);
}

void configure(GtkFileChooser* chooser, bool multiple) {
    gtk_file_chooser_set_select_multiple(chooser, multiple);
    gtk_file_chooser_set_local_only(chooser, TRUE);
    GtkFileFilter* all = gtk_file_filter_new();
    gtk_file_filter_set_name(all, "All Files");
    gtk_file_filter_add_pattern(all, "*");
    gtk_file_chooser_add_filter(chooser, all);
}

void drain_events() {
    while (gtk_events_pending()) gtk_main_iteration();
}

} // namespace

PickerOutcome pick_modern_gtk(uint64_t, bool multiple, std::vector<fs::path>& paths, uint32_t& error) {
    if (!gtk_ready()) {
        error = error_no_gtk;
        return PickerOutcome::Failed;
    }
    GtkFileChooserNative* native =
        gtk_file_chooser_native_new("Open", nullptr, GTK_FILE_CHOOSER_ACTION_OPEN, "_Open", "_Cancel");
    if (native == nullptr) {
        error = error_no_chooser;
        return PickerOutcome::Failed;
    }
    configure(GTK_FILE_CHOOSER(native), multiple);
    gint response = gtk_native_dialog_run(GTK_NATIVE_DIALOG(native));
    if (response == GTK_RESPONSE_ACCEPT) collect(GTK_FILE_CHOOSER(native), paths);
    g_object_unref(native);
    drain_events();
    return paths.empty() ? PickerOutcome::Cancelled : PickerOutcome::Picked;
}

PickerOutcome pick_legacy_gtk(uint64_t owner, bool multiple, std::vector<fs::path>& paths, uint32_t& error) {
    if (!gtk_ready()) {
        error = error_no_gtk;
        return PickerOutcome::Failed;
    }
    GtkWidget* dialog = gtk_file_chooser_dialog_new("Open", nullptr, GTK_FILE_CHOOSER_ACTION_OPEN, "_Cancel",
                                                    GTK_RESPONSE_CANCEL, "_Open", GTK_RESPONSE_ACCEPT, nullptr);
    if (dialog == nullptr) {
        error = error_no_chooser;
        return PickerOutcome::Failed;
    }
    configure(GTK_FILE_CHOOSER(dialog), multiple);
    gtk_widget_realize(dialog);
    GdkDisplay* display = gtk_widget_get_display(dialog);
    if (owner != 0 && GDK_IS_X11_DISPLAY(display)) {
        // Kept above the game's window, as a dialog the window owns.
        if (GdkWindow* parent = gdk_x11_window_foreign_new_for_display(display, static_cast<Window>(owner))) {
            gdk_window_set_transient_for(gtk_widget_get_window(dialog), parent);
            g_object_unref(parent);
        }
    }
    g_shown_dialog.store(dialog);
    gint response = gtk_dialog_run(GTK_DIALOG(dialog));
    g_shown_dialog.store(nullptr);
    if (response == GTK_RESPONSE_ACCEPT) collect(GTK_FILE_CHOOSER(dialog), paths);
    gtk_widget_destroy(dialog);
    drain_events();
    return paths.empty() ? PickerOutcome::Cancelled : PickerOutcome::Picked;
}

void raise_open_gtk_picker() {
    if (GtkWidget* dialog = g_shown_dialog.load()) {
        // GTK is not thread-safe: the picker's own thread presents it at its next iteration.
        g_idle_add(
            [](gpointer) -> gboolean {
                if (GtkWidget* shown = g_shown_dialog.load()) gtk_window_present(GTK_WINDOW(shown));
                return G_SOURCE_REMOVE;
            },
            nullptr);
        (void)dialog;
    }
}

} // namespace zarnikui
