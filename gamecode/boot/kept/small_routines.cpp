// Small routines kept for the function table: argument spills, empty bodies, the physical
// copy of an RSP task record and the controller read-request block.
#include "gamecode/boot/kept_routines.hpp"
#include "gamecode/boot/library.hpp"
#include "ozarur/replacements.hpp"
#include "gamecode/game_calls.hpp"

using namespace gamecode;
using ozarur::game_byte;
using ozarur::game_word;

namespace {

void spill_arguments(uint8_t* rdram, GameContext* ctx) {
    uint32_t sp = a_u32(ctx, reg::sp);
    for (int n = 0; n < 4; ++n) {
        game_word(rdram, sp + 4 * n) = a_u32(ctx, reg::a0 + n);
    }
}

constexpr uint32_t task_copy = 0x80025860;
constexpr uint32_t controller_block = 0x800258A0;
constexpr uint32_t controller_status = 0x800258DC;
constexpr uint32_t controller_count = 0x800258E1;

} // namespace

extern "C" void argument_spill_stub_800076B0(uint8_t* rdram, GameContext* ctx) { spill_arguments(rdram, ctx); }
extern "C" void argument_spill_stub_800076CC(uint8_t* rdram, GameContext* ctx) { spill_arguments(rdram, ctx); }

extern "C" void empty_routine_80006968(uint8_t*, GameContext*) {}
extern "C" void empty_routine_8000CC30(uint8_t*, GameContext*) {}
extern "C" void empty_routine_8000DCC8(uint8_t*, GameContext*) {}
extern "C" void empty_routine_8000E4A8(uint8_t*, GameContext*) {}
extern "C" void empty_routine_8000E570(uint8_t*, GameContext*) {}
extern "C" void empty_routine_800159E4(uint8_t*, GameContext*) {}
extern "C" void empty_routine_800162EC(uint8_t*, GameContext*) {}
extern "C" void empty_routine_80016AF4(uint8_t*, GameContext*) {}
extern "C" void empty_routine_80017324(uint8_t*, GameContext*) {}
extern "C" void empty_routine_8001740C(uint8_t*, GameContext*) {}

extern "C" void address_to_cached_8000C640(uint8_t*, GameContext* ctx) {
    set_reg(ctx, reg::v0, a_u32(ctx, reg::a0) | 0x80000000u);
}

extern "C" void rsp_task_copy_physical_80007250(uint8_t* rdram, GameContext* ctx) {
    set_args(ctx, a_u32(ctx, reg::a0), task_copy, 64);
    memory_move_80011880(rdram, ctx);
    for (uint32_t field : {0x10u, 0x18u, 0x20u, 0x28u, 0x2Cu, 0x30u, 0x38u}) {
        uint32_t value = game_word(rdram, task_copy + field);
        if (value != 0) {
            set_args(ctx, value);
            ozarur::osVirtualToPhysical_zarnik(rdram, ctx);
            game_word(rdram, task_copy + field) = v0_u32(ctx);
        }
    }
    set_reg(ctx, reg::v0, task_copy);
}

extern "C" void controller_request_pack_80008934(uint8_t* rdram, GameContext* ctx) {
    for (uint32_t i = 0; i < 15; ++i) {
        game_word(rdram, controller_block + 4 * i) = 0;
    }
    game_word(rdram, controller_status) = 1;
    uint32_t count = game_byte(rdram, controller_count);
    uint32_t cursor = controller_block;
    static constexpr uint8_t request[8] = {0xFF, 0x01, 0x04, 0x01, 0xFF, 0xFF, 0xFF, 0xFF};
    for (uint32_t c = 0; c < count; ++c) {
        for (uint32_t b = 0; b < 8; ++b) {
            game_byte(rdram, cursor + b) = request[b];
        }
        cursor += 8;
    }
    game_byte(rdram, cursor) = 0xFE;
}
