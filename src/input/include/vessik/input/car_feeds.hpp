#pragma once
// What the game's car code tells the input layer, through natives called from its own routines:
// analog pedals in place of the game's full throttle and brake, the rumble engine's crash, slide
// and wall feeds (rumble.hpp), and each port's controller light in the colour of the player's
// car. The natives run on the game's threads, one at a time; `update_controller_leds` runs on the
// VI Thread after `update_rumble` and holds the controller mutex while it applies the lights.
// Ports above 3 (a car of no local port, as online races report 5) are ignored everywhere.
#include <cstdint>

#include "ozarur/game_context.hpp"

namespace vessik::input {

// player_update_b, after it set throttle and brake: s0 car record, s1 player record.
void apply_analog_pedals(uint8_t* rdram, ozarur::GameContext* context);
// The port's analog amounts (0 and 0 above port 3), for online play.
void get_port_pedals(int port, float* throttle, float* brake);
// car_control_step: a2 car record, a3 the car's 40-byte player record.
void on_car_step(uint8_t* rdram, ozarur::GameContext* context);
// The game's wall collision: s1 car record, the wall normal at sp + 0xB0, 0xB4, 0xB8.
void on_wall_contact(uint8_t* rdram, ozarur::GameContext* context);
// A wall contact of the car this frame (also the Brimlow physics' own wall collision); the
// strongest of a frame reaches the engine at the car's next step.
void record_wall_contact(uint8_t* rdram, uint32_t car, const float normal[3]);
// The light of the port from the car's number and paint (cars with added schemes leave it).
void set_port_led_from_car(int port, uint32_t car_number, uint32_t paint);
// Sends each port's colour to its controller when the colour or the controller changed.
void update_controller_leds();
void reset_car_feeds_for_tests();

} // namespace vessik::input
