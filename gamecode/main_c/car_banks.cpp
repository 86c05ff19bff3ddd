// Car banks: a race car bound to one of the pre-assigned bank slots, its file reloaded in the
// background by the model loader thread (one request outstanding at a time, through the loader's
// ready and request queues), and the car's palette record.
#include <algorithm>

#include "boot/os_calls.hpp"
#include "gamecode/game_calls.hpp"
#include "gamecode/hook_natives.hpp"
#include "gamecode/main_b/model_loading.hpp"
#include "gamecode/main_c/car_build_records.hpp"
#include "gamecode/main_c/model_banks.hpp"

using namespace gamecode;
using ozarur::game_byte;
using ozarur::game_half;
using ozarur::game_word;
namespace ml = gamecode::model_loading;
namespace be = gamecode::car_bank_entry;
namespace pr = gamecode::car_palette_record;

namespace {

constexpr uint32_t arena_alloc_routine = 0x8008'3A0Cu;
constexpr uint32_t arena_free_space_routine = 0x8008'7CCCu;

int32_t entry_car(uint8_t* rdram, uint32_t i) { return s16_at(rdram, be::address(i) + be::car); }
bool entry_loaded(uint8_t* rdram, uint32_t i) { return game_byte(rdram, be::address(i) + be::loaded) != 0; }

void reload_request(uint8_t* rdram, GameContext* ctx, uint32_t slot, uint32_t set_up, uint32_t p, uint32_t q) {
    GameStackFrame frame(ctx, 0x20);
    os::recv_message(rdram, ctx, ml::model_load_reply, 0, 1);
    game_byte(rdram, ml::model_load_request) = uint8_t(slot);
    game_byte(rdram, ml::model_load_request + 1) = uint8_t(set_up);
    game_byte(rdram, ml::model_load_request + 2) = 0;
    game_word(rdram, ml::model_load_request + 4) = p;
    game_word(rdram, ml::model_load_request + 8) = q;
    for (uint32_t flag : {p, q}) {
        if (flag != 0) {
            game_byte(rdram, flag) = 0;
        }
    }
    os::send_message(rdram, ctx, ml::model_load_queue, 0, 1);
}

void palette_record_init(uint8_t* rdram, GameContext* ctx, uint32_t car, uint32_t car_id, uint32_t buffer) {
    uint32_t r = pr::address(car);
    game_byte(rdram, r + 0x00) = 0;
    game_byte(rdram, r + 0x10) = 0;
    game_byte(rdram, r + 0x11) = 0xFF;
    game_half(rdram, r + 0x12) = 0x8000;
    if (buffer != 0) {
        game_word(rdram, r + pr::palette) = buffer;
        return;
    }
    GameStackFrame frame(ctx, 0x20);
    call_by_address(rdram, ctx, arena_free_space_routine);
    if (v0_u32(ctx) >= pr::palette_bytes) {
        set_args(ctx, pr::palette_bytes, 0);
        call_by_address(rdram, ctx, arena_alloc_routine);
        game_word(rdram, r + pr::palette) = v0_u32(ctx);
        return;
    }
    for (uint32_t j = 0; j < car; ++j) {
        if (game_byte(rdram, car_choice_record::address(j) + car_choice_record::car_id) == (car_id & 0xFF)) {
            game_word(rdram, r + pr::palette) = game_word(rdram, pr::address(j) + pr::palette);
            for (uint32_t k = 0; k < car_choice_record::paint_size; ++k) {
                game_byte(rdram, car_choice_record::address(car) + car_choice_record::paint + k) =
                    game_byte(rdram, car_choice_record::address(j) + car_choice_record::paint + k);
            }
            return;
        }
    }
}

} // namespace

extern "C" void car_palette_record_init_80087CE4(uint8_t* rdram, GameContext* ctx) {
    palette_record_init(rdram, ctx, uint32_t(int16_t(a_u32(ctx, reg::a0))), a_u32(ctx, reg::a1), a_u32(ctx, reg::a2));
}

extern "C" void bank_reload_request_80087DF8(uint8_t* rdram, GameContext* ctx) {
    reload_request(rdram, ctx, a_u32(ctx, reg::a0) & 0xFF, a_u32(ctx, reg::a1) & 0xFF, a_u32(ctx, reg::a2),
                   a_u32(ctx, reg::a3));
}

extern "C" void car_bank_assign_80087E88(uint8_t* rdram, GameContext* ctx) {
    const int32_t car = int16_t(a_u32(ctx, reg::a0));
    const int32_t car_id = int16_t(a_u32(ctx, reg::a1));
    const uint32_t done = a_u32(ctx, reg::a2);
    // Four entries per player slot, but there are eight in all: with more than two player slots
    // the game would take game memory past the table for entries.
    const uint32_t n = std::min(4 * uint32_t(std::max(s16_at(rdram, ml::player_count), 0)), be::count);

    for (uint32_t i = 0; i < n; ++i) {
        if (entry_car(rdram, i) == car && entry_loaded(rdram, i)) {
            game_byte(rdram, done) = 1;
            set_reg(ctx, reg::v0, 1);
            return;
        }
    }
    int32_t taken = -1;
    for (uint32_t i = 0; i < n && taken < 0; ++i) {
        if (entry_car(rdram, i) == car) {
            taken = int32_t(i);
        }
    }
    for (uint32_t i = 0; i < n && taken < 0; ++i) {
        if (entry_car(rdram, i) < 0) {
            taken = int32_t(i);
            game_half(rdram, be::address(i) + be::car) = uint16_t(car);
        }
    }
    if (taken < 0) {
        set_reg(ctx, reg::v0, 0);
        return;
    }

    const uint32_t e = be::address(uint32_t(taken));
    const uint32_t slot = game_byte(rdram, e + be::slot);
    const uint32_t s = ml::slot_address(slot);
    set_reg(ctx, reg::t4, uint32_t(car_id + int32_t(be::file_of_car_id)));
    vessik::cars::shift_car_index_hook(rdram, ctx, &ctx->gpr[reg::t4]);
    game_byte(rdram, s + ml::slot::file_index) = uint8_t(a_u32(ctx, reg::t4));
    game_half(rdram, be::car_directories + 2 * uint32_t(car)) = uint16_t(s8_at(rdram, s + ml::slot::bank));
    game_byte(rdram, s + ml::slot::mirror_state) = 0;
    reload_request(rdram, ctx, slot, 1, e + be::loaded, done);
    palette_record_init(rdram, ctx, uint32_t(car), uint32_t(car_id), game_word(rdram, e + be::palette));
    set_reg(ctx, reg::v0, 1);
}

// The game spins on the loaded flag of a car still loading, which never ends while the loader
// thread cannot run. Here the release waits for the loader instead: its ready queue holds a
// message only while it is idle (posted after the flags are set), which is put back at once.
extern "C" void car_bank_release_800880DC(uint8_t* rdram, GameContext* ctx) {
    const int32_t car = int16_t(a_u32(ctx, reg::a0));
    for (uint32_t i = 0; i < be::count; ++i) {
        if (entry_car(rdram, i) != car) {
            continue;
        }
        if (!entry_loaded(rdram, i)) {
            GameStackFrame frame(ctx, 0x20);
            os::recv_message(rdram, ctx, ml::model_load_reply, frame.address(0x18), 1);
            os::send_message(rdram, ctx, ml::model_load_reply, game_word(rdram, frame.address(0x18)), 1);
        }
        uint32_t e = be::address(i);
        game_half(rdram, e + be::car) = 0xFFFF;
        game_byte(rdram, e + be::loaded) = 0;
        return;
    }
}
