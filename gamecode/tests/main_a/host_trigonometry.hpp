#pragma once
// Sine and cosine faked by the host's single-precision functions, so that identities between
// rotations hold to rounding (the boot segment's own routines are tested on their own).
#include <cmath>

#include "gamecode/testing/fake_routines.hpp"

namespace gamecode::testing {

inline constexpr uint32_t sine_address = 0x800076F0;
inline constexpr uint32_t cosine_address = 0x800078B0;

inline void fake_trigonometry(RoutineFakes& fakes) {
    fakes.at(sine_address).does([](uint8_t*, GameContext* c) { c->fpr[0].fl = std::sin(c->fpr[12].fl); });
    fakes.at(cosine_address).does([](uint8_t*, GameContext* c) { c->fpr[0].fl = std::cos(c->fpr[12].fl); });
}

} // namespace gamecode::testing
