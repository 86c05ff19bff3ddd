// Main-segment routines that other parts of the program rely on in their smallest form, until
// their own translation replaces them.
#include "gamecode/main_d/main_segment_d.hpp"

extern "C" void saved_registers_call_target(uint8_t*, ozarur::GameContext*) {}
