#pragma once
// How the rest of the program hands work to the UI without waiting for a frame: two lock-free
// queues that the frame drains on the presentation thread (SDL events forwarded from the main
// thread, callbacks from any thread), named images for the render interface, and the main
// window, which the UI reads for its size, boxes and pickers.
//
// The queues live for the whole process; producers never block and never take the UI mutex.
// Each producer thread's items come out in the order that thread queued them. An item the queue
// cannot take (no memory for a new block) is dropped.
#include <SDL2/SDL_events.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct SDL_Window;

namespace zarnikui {

void queue_sdl_event(const SDL_Event& event);
// The caller's callback is left empty.
void queue_ui_callback(std::function<void()>&& callback);
// The frame's side (presentation thread): false when the queue is empty.
bool dequeue_sdl_event(SDL_Event& event);
bool dequeue_ui_callback(std::function<void()>& callback);

// Named images for documents (mod thumbnails, the launcher's logo, the mod interface's images):
// passed to the render interface that the UI's set-up made, which keeps the first image under a
// name. Nothing happens before set-up. `release_image` drops the texture made for the name;
// false when none was made.
void queue_texture_upload(const std::string& name, std::vector<uint8_t> bytes);
void queue_texture_upload_rgba32(const std::string& name, std::vector<uint8_t> bytes, int32_t width, int32_t height);
bool release_image(const std::string& name);

// What the render interface offers for named images; the UI's set-up installs it.
struct ImageHandlers {
    std::function<void(const std::string&, std::vector<uint8_t>)> queue_file;
    std::function<void(const std::string&, std::vector<uint8_t>, int32_t, int32_t)> queue_rgba32;
    std::function<bool(const std::string&)> release;
};
void set_image_handlers(ImageHandlers handlers);

// The program's main window: start-up sets it once made (null: none). Any thread.
void set_main_window(SDL_Window* window);
SDL_Window* get_main_window();
// The window's drawable size in pixels; 0 x 0 without a window.
void get_window_size_in_pixels(int32_t* width, int32_t* height);

} // namespace zarnikui
