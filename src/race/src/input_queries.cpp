// The race rules' answers to the input code, in their smallest form: the game filter's selector,
// the controls state word and the look-back setting are recorded here by whoever owns them.
#include "vessik/race/input_queries.hpp"

#include <algorithm>
#include <array>
#include <atomic>

#include "ozarur/game_memory.hpp"
#include "vessik/input/ports.hpp"

namespace vessik {

namespace {
std::atomic<int32_t> filter_selector{-1};
std::atomic<int32_t> controls_state{0};
std::atomic<bool> look_back{false};
constexpr uint32_t game_state_word = 0x8010C0D0;
constexpr uint32_t game_car_colours = 0x800CE19C;
constexpr int32_t game_colour_count = 32;
constexpr int32_t colour_count = 53;
std::array<std::atomic<uint32_t>, colour_count> car_colours{};
} // namespace

uint32_t original_car_table_value(int32_t i) { return car_colours[size_t(std::clamp(i, 0, colour_count - 1))].load(); }

void capture_car_colours(uint8_t* rdram) {
    for (int32_t i = 0; i < game_colour_count; i++) {
        car_colours[size_t(i)] = ozarur::game_word(rdram, game_car_colours + 4 * uint32_t(i));
    }
}

bool game_filter_shown() { return filter_selector.load() >= 0; }
void set_game_filter_shown(int32_t selector) { filter_selector = selector; }
int32_t controls_state_get() { return controls_state.load(); }
void controls_state_record(int32_t state) { controls_state = state; }
bool look_back_on() { return look_back.load(); }
void set_look_back_on(bool on) { look_back = on; }

} // namespace vessik

namespace vessik::game_filter {

void frame_update(uint8_t* rdram) {
    int32_t selector = filter_selector.load();
    if (selector < 0) return;
    uint32_t state = ozarur::game_word(rdram, game_state_word);
    if ((selector == 0 && state != 1) || (selector == 1 && state != 2)) {
        filter_selector = -1;
        for (int port = 0; port < 4; port++) vessik::input::set_port_pending_flag(port);
    }
}

} // namespace vessik::game_filter
