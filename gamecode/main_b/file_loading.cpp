// The game's two file loaders. Each gives the file-override registry the request first, then
// reads the cartridge under the loader lock, which serialises every cartridge read of the game's
// threads.
#include "boot/os_calls.hpp"
#include "gamecode/hook_natives.hpp"
#include "gamecode/main_a/sound.hpp"
#include "gamecode/main_b/model_loading.hpp"

using namespace gamecode;
using namespace gamecode::model_loading;

namespace {

using Decoder = void (*)(uint8_t*, GameContext*);

void load_through(uint8_t* rdram, GameContext* ctx, uint32_t decoder) {
    if (file_override_attach_rom(rdram, ctx) != 0) {
        return;   // served from a replacement: v0 holds its length
    }
    uint32_t source = a_u32(ctx, reg::a0);
    uint32_t destination = a_u32(ctx, reg::a1);
    uint32_t choice = a_u32(ctx, reg::a2);
    set_args(ctx, 1);
    call_by_address(rdram, ctx, loader_lock_take);
    set_args(ctx, source, destination, choice);
    call_by_address(rdram, ctx, decoder);
    uint32_t written = v0_u32(ctx);
    os::send_message(rdram, ctx, sound::loader_lock, 0, 0);
    set_reg(ctx, reg::v0, written);
}

} // namespace

extern "C" void file_load_80077F20(uint8_t* rdram, GameContext* ctx) { load_through(rdram, ctx, rom_file_decode); }

extern "C" void file_load_unpacked_80077F84(uint8_t* rdram, GameContext* ctx) { load_through(rdram, ctx, rom_unpack); }

extern "C" void loader_lock_release_80077310(uint8_t* rdram, GameContext* ctx) {
    os::send_message(rdram, ctx, sound::loader_lock, 0, 0);
}
