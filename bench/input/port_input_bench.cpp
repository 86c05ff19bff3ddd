// A controller read of the game: SDL's controller update, the poll and the pad read of all four
// ports (a virtual pad on port 0 holding A in the menu mapping), against SDL's update and the
// same eleven menu buttons read straight from SDL. Allocations made by the four reads are
// counted apart: the target is none.
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "vessik/input/pad_read.hpp"
#include "vessik/input/ports.hpp"
#include "zarnikinput/events.hpp"

namespace {

std::atomic<long> allocations{0};

struct Bench {
    bool ready = false;
    SDL_GameController* controller = nullptr;

    Bench() {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) != 0) return;
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "Bench Pad";
        int index = SDL_JoystickAttachVirtualEx(&desc);
        zarnik::input::poll_sdl_events();  // the handler opens it
        controller = zarnik::input::get_controller_by_instance_id(SDL_JoystickGetDeviceInstanceID(index));
        if (controller == nullptr) return;
        vessik::input::set_host_queries({[] { return true; }, [] { return true; }});
        SDL_JoystickSetVirtualButton(SDL_GameControllerGetJoystick(controller), SDL_CONTROLLER_BUTTON_A, SDL_PRESSED);
        SDL_GameControllerUpdate();
        vessik::input::poll_input();  // joins port 0
        ready = vessik::input::get_port_controller(0) >= 0;
    }
};

Bench& bench() {
    static Bench b;
    return b;
}

void BM_get_port_input(benchmark::State& state) {
    if (!bench().ready) {
        state.SkipWithError("no virtual pad");
        return;
    }
    long read_allocations = 0;
    for (auto _ : state) {
        SDL_GameControllerUpdate();
        vessik::input::poll_input();
        long before = allocations.load(std::memory_order_relaxed);
        for (int port = 0; port < 4; port++) {
            uint16_t buttons = 0;
            float x = 0;
            float y = 0;
            benchmark::DoNotOptimize(vessik::input::get_port_input(port, &buttons, &x, &y));
            benchmark::DoNotOptimize(buttons);
        }
        read_allocations += allocations.load(std::memory_order_relaxed) - before;
    }
    state.counters["read_allocations"] = double(read_allocations);
}
BENCHMARK(BM_get_port_input);

void BM_get_port_inputReference(benchmark::State& state) {
    if (!bench().ready) {
        state.SkipWithError("no virtual pad");
        return;
    }
    static constexpr int buttons[] = {0, 1, 2, 3, 6, 9, 10, 11, 12, 13, 14};
    SDL_GameController* controller = bench().controller;
    for (auto _ : state) {
        SDL_GameControllerUpdate();
        uint16_t word = 0;
        for (int b : buttons) word = uint16_t(word << 1 | SDL_GameControllerGetButton(controller, SDL_GameControllerButton(b)));
        benchmark::DoNotOptimize(word);
    }
}
BENCHMARK(BM_get_port_inputReference);

} // namespace

// Every allocation of the process counted; frees go to the same malloc.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

BENCHMARK_MAIN();
