#include "zarnikui/message_box.hpp"

#include <SDL2/SDL.h>

#include <atomic>
#include <cstdio>
#include <system_error>
#include <thread>

#include "zarnikui/frame/handoff.hpp"
#include "zarnikui/program_config.hpp"

namespace zarnikui {

namespace {

std::atomic<MessageBoxHandler> installed_handler{nullptr};
thread_local bool presentation_thread = false;
thread_local SDL_Window* box_parent = nullptr;

void default_message_box(const std::string& title, const std::string& text) {
    // SDL can show a simple box without a window of its own (it fails quietly when no display
    // is available; the text has been printed already).
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), text.c_str(), box_parent);
}

} // namespace

void show_message_box(const std::string& title, const std::string& text) {
    std::fprintf(stderr, "[%s] %s\n", title.c_str(), text.c_str());
    std::fflush(stderr);
    MessageBoxHandler handler = installed_handler.load();
    (handler != nullptr ? handler : default_message_box)(title, text);
}

void show_error_message_box(const std::string& text) {
    std::printf("[ERROR] %s\n", text.c_str());
    std::fflush(stdout);
    std::string title = programconfig::get_program_name();
    if (!presentation_thread) {
        show_message_box(title, text);
        return;
    }
    // A failure to start the thread leaves as std::system_error, as the caller expects.
    std::thread([title = std::move(title), text = text, parent = get_main_window()] {
        box_parent = parent;
        show_message_box(title, text);
    }).detach();
}

void mark_presentation_thread() { presentation_thread = true; }
bool is_presentation_thread() { return presentation_thread; }
void unmark_presentation_thread_for_tests() { presentation_thread = false; }

void set_message_box_handler(MessageBoxHandler handler) { installed_handler.store(handler); }

} // namespace zarnikui
