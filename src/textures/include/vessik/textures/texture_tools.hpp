#pragma once
// The game memory the texture tools read (dumps, upscaling), handed over when the renderer
// context is made; null before that.
#include <cstdint>

void set_texture_tools_rdram(uint8_t* rdram);
uint8_t* texture_tools_rdram();
