#include "vessik/textures/texture_tools.hpp"

#include <atomic>

namespace {
std::atomic<uint8_t*> g_rdram{nullptr};
}

void set_texture_tools_rdram(uint8_t* rdram) { g_rdram.store(rdram); }
uint8_t* texture_tools_rdram() { return g_rdram.load(); }
