// The hand-off queues, named images and the main window.
#include "zarnikui/frame/handoff.hpp"

#include <SDL2/SDL.h>
#include <concurrentqueue/concurrentqueue.h>

#include <atomic>
#include <mutex>

namespace zarnikui {

namespace {

// Room for 1024 items at start in blocks of 32; they grow beyond that while memory allows.
moodycamel::ConcurrentQueue<SDL_Event>& sdl_event_queue() {
    static moodycamel::ConcurrentQueue<SDL_Event> queue(1024);
    return queue;
}

moodycamel::ConcurrentQueue<std::function<void()>>& ui_callback_queue() {
    static moodycamel::ConcurrentQueue<std::function<void()>> queue(1024);
    return queue;
}

std::atomic<SDL_Window*> main_window{nullptr};

std::mutex image_mutex;
ImageHandlers& image_handlers() {
    static ImageHandlers handlers;
    return handlers;
}

} // namespace

void queue_sdl_event(const SDL_Event& event) { sdl_event_queue().enqueue(event); }

void queue_ui_callback(std::function<void()>&& callback) {
    ui_callback_queue().enqueue(std::move(callback));
    callback = nullptr;
}

bool dequeue_sdl_event(SDL_Event& event) { return sdl_event_queue().try_dequeue(event); }
bool dequeue_ui_callback(std::function<void()>& callback) { return ui_callback_queue().try_dequeue(callback); }

void set_image_handlers(ImageHandlers handlers) {
    std::lock_guard lock(image_mutex);
    image_handlers() = std::move(handlers);
}

void queue_texture_upload(const std::string& name, std::vector<uint8_t> bytes) {
    std::lock_guard lock(image_mutex);
    if (image_handlers().queue_file) image_handlers().queue_file(name, std::move(bytes));
}

void queue_texture_upload_rgba32(const std::string& name, std::vector<uint8_t> bytes, int32_t width, int32_t height) {
    std::lock_guard lock(image_mutex);
    if (image_handlers().queue_rgba32) image_handlers().queue_rgba32(name, std::move(bytes), width, height);
}

bool release_image(const std::string& name) {
    std::lock_guard lock(image_mutex);
    return image_handlers().release && image_handlers().release(name);
}

void set_main_window(SDL_Window* window) { main_window.store(window); }
SDL_Window* get_main_window() { return main_window.load(); }

void get_window_size_in_pixels(int32_t* width, int32_t* height) {
    int w = 0, h = 0;
    if (SDL_Window* window = main_window.load()) {
        SDL_GetWindowSizeInPixels(window, &w, &h);
    }
    *width = w;
    *height = h;
}

} // namespace zarnikui
