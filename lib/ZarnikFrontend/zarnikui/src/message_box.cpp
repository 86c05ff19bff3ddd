#include "zarnikui/message_box.hpp"

#include <SDL2/SDL.h>

#include <atomic>
#include <cstdio>

#include "zarnikui/program_config.hpp"

namespace zarnikui {

namespace {

std::atomic<MessageBoxHandler> installed_handler{nullptr};

void default_message_box(const std::string& title, const std::string& text) {
    // SDL can show a simple box without a window of its own (it fails quietly when no display
    // is available; the text has been printed already).
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), text.c_str(), nullptr);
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
    show_message_box(programconfig::get_program_name(), text);
}

void set_message_box_handler(MessageBoxHandler handler) { installed_handler.store(handler); }

} // namespace zarnikui
