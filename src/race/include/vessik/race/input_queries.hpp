#pragma once
// What the input code asks of the race rules and game patches: the game filter's selector over
// the track and car selects, the four-player support's controls state and the look-back
// setting. Atomic reads from any thread; the game thread's natives set them.
#include <cstdint>

namespace vessik {

// The game filter's selector is in use on the current track or car select: the pad read then
// gives every port no input (the filter reads ports itself).
bool game_filter_shown();
// The selector that shows (0 track select, 1 car select), or -1 for none.
void set_game_filter_shown(int32_t selector);
// The four-player support's controls state word (the pause routine's s6, recorded by its native).
int32_t controls_state_get();
void controls_state_record(int32_t state);
// The look-back setting.
bool look_back_on();
void set_look_back_on(bool on);
// Entry min(max(i, 0), 52) of the car colour table captured at boot (the game's 32 colours
// 0xRRGGBBAA from 0x800CE19C, then the sequel's 21, none yet); 0 before the capture.
uint32_t original_car_table_value(int32_t i);
void capture_car_colours(uint8_t* rdram);

} // namespace vessik

namespace vessik::game_filter {
// Every loop of the race loop: a selector stays shown only on its own screen (state word 1 for
// the track select, 2 for the car select); closing the open one holds back every port's input
// until it is released.
void frame_update(uint8_t* rdram);
} // namespace vessik::game_filter
