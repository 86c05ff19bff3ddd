#include "gamecode/boot/system_routines.hpp"

#include "gamecode/game_calls.hpp"

// Weak so that the runtime's replacements win once it defines them.
extern "C" __attribute__((weak)) void osSetIntMask_zarnik(uint8_t*, ozarur::GameContext*) {}

extern "C" __attribute__((weak)) void osVirtualToPhysical_zarnik(uint8_t*, ozarur::GameContext* ctx) {
    uint32_t address = gamecode::a_u32(ctx, gamecode::reg::a0);
    if (address >= 0x80000000u && address <= 0xBFFFFFFFu) {
        address &= 0x1FFFFFFFu;
    }
    gamecode::set_reg(ctx, gamecode::reg::v0, address);
}
