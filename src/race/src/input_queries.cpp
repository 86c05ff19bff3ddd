// The race rules' answers to the input code, in their smallest form: the game filter's selector,
// the controls state word and the look-back setting are recorded here by whoever owns them.
#include "vessik/race/input_queries.hpp"

#include <atomic>

#include "ozarur/game_memory.hpp"
#include "vessik/input/ports.hpp"

namespace vessik {

namespace {
std::atomic<int32_t> filter_selector{-1};
std::atomic<int32_t> controls_state{0};
std::atomic<bool> look_back{false};
constexpr uint32_t game_state_word = 0x8010C0D0;
} // namespace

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
