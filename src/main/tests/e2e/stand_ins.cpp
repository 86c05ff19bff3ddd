// Stand-ins of the routines the game's flow reaches before their own translation: each does
// what its line among the neighbouring services says, as far as a front-end run needs, and no
// more. The frame sync's handshake comes first; the screens of the front end set a short timer
// and tell when they are entered.
#include <array>
#include <utility>
#include <vector>

#include "e2e/game_run.hpp"
#include "gamecode/game_calls.hpp"
#include "gamecode/main_d/flow_globals.hpp"
#include "gamecode/main_d/game_threads.hpp"
#include "gamecode/main_d/screen_flow.hpp"
#include "ozarur/game_memory.hpp"

namespace vessik::e2e {

namespace {

using namespace gamecode;
using namespace gamecode::main_d;
using ozarur::game_byte;
using ozarur::game_float;
using ozarur::game_half;
using ozarur::game_word;

// Memory of the stand-ins, above everything the game and the program's natives use.
constexpr uint32_t private_memory = 0x80C00000;
constexpr uint32_t frame_done_message = private_memory;          // halfword 2750
constexpr uint32_t si_queue = private_memory + 0x20;             // the controllers' event queue
constexpr uint32_t si_queue_array = private_memory + 0x40;
constexpr uint32_t si_message = private_memory + 0x60;           // halfword 5
constexpr uint32_t idle_queue = private_memory + 0x80;           // never sent: threads that only wait
constexpr uint32_t idle_queue_array = private_memory + 0xA0;
constexpr uint32_t loader_queue = 0x800F5448;
constexpr uint32_t loader_queue_array = private_memory + 0xC0;
constexpr uint32_t loader_request = 0x800FAE60;
constexpr uint32_t pads = 0x80023040;
constexpr uint32_t status_records = 0x80023030;
constexpr uint32_t bit_pattern = 0x800BCBC8;
constexpr uint32_t port_buttons = 0x8010C208;
constexpr uint32_t display_list_head = 0x80125ABC;
constexpr uint32_t view_table = 0x802401F0;

void os_call(uint8_t* rdram, GameContext* ctx, uint32_t routine, uint32_t a0, uint32_t a1 = 0, uint32_t a2 = 0) {
    set_args(ctx, a0, a1, a2);
    call_by_address(rdram, ctx, routine);
}

void receive(uint8_t* rdram, GameContext* ctx, uint32_t queue, uint32_t block = 1) {
    os_call(rdram, ctx, 0x800066A0, queue, 0, block);
}

void append(uint8_t* rdram, uint32_t pointer_word, uint32_t w0, uint32_t w1) {
    uint32_t at = game_word(rdram, pointer_word);
    game_word(rdram, at) = w0;
    game_word(rdram, at + 4) = w1;
    game_word(rdram, pointer_word) = at + 8;
}

[[noreturn]] void wait_forever(uint8_t* rdram, GameContext* ctx) {
    for (;;) receive(rdram, ctx, idle_queue);
}

void nothing(uint8_t*, GameContext*) {}
void answer_zero(uint8_t*, GameContext* ctx) { set_reg(ctx, reg::v0, 0); }

// --- Threads -------------------------------------------------------------------------------

// The loader thread: serves each request by raising its flags and giving the token back.
void file_loader_thread(uint8_t* rdram, GameContext* ctx) {
    os_call(rdram, ctx, 0x80006390, loader_queue, loader_queue_array, 8);
    for (;;) {
        receive(rdram, ctx, loader_queue);
        game_byte(rdram, loader_request + 2) = 1;
        for (uint32_t word : {loader_request + 4, loader_request + 8}) {
            if (uint32_t flag = game_word(rdram, word)) game_byte(rdram, flag) = 1;
        }
        os_call(rdram, ctx, 0x80006FD0, token_queue, 0, 1);
    }
}

void music_thread(uint8_t* rdram, GameContext* ctx) { wait_forever(rdram, ctx); }

// The controller thread sets the controllers up and then leaves the reads to the frame's
// player update.
void controller_thread(uint8_t* rdram, GameContext* ctx) {
    os_call(rdram, ctx, 0x80006390, si_queue, si_queue_array, 8);
    game_half(rdram, si_message) = 5;
    os_call(rdram, ctx, 0x80006C20, 5, si_queue, si_message);
    os_call(rdram, ctx, 0x80008410, si_queue, bit_pattern, status_records);
    wait_forever(rdram, ctx);
}

// --- The frame's player input ---------------------------------------------------------------

// Newly pressed buttons per port, for all ports and per player, from one read of the pads
// through the runtime's controller routines (and so the host's input callback).
void players_update(uint8_t* rdram, GameContext* ctx) {
    os_call(rdram, ctx, 0x80008800, si_queue);
    receive(rdram, ctx, si_queue);
    os_call(rdram, ctx, 0x8000888C, pads);
    uint16_t any = 0;
    for (uint32_t p = 0; p < 4; ++p) {
        uint16_t held = (game_byte(rdram, pads + 6 * p + 4) & 8) != 0 ? 0 : game_half(rdram, pads + 6 * p);
        uint16_t pressed = uint16_t(held & ~game_half(rdram, port_buttons + 2 * p));
        game_half(rdram, port_buttons + 2 * p) = held;
        game_half(rdram, pad_pressed + 2 * p) = pressed;
        any |= pressed;
    }
    game_half(rdram, pad_pressed_any) = any;
    for (uint32_t k = 0; int32_t(k) < int16_t(game_half(rdram, player_count)) && k < 4; ++k) {
        uint32_t setup = car_setups + car_setup_size * k;
        uint32_t port = game_byte(rdram, setup + 1);
        game_half(rdram, setup + 2) = port < 4 ? game_half(rdram, pad_pressed + 2 * port) : 0;
        game_half(rdram, setup + 4) = port < 4 ? game_half(rdram, port_buttons + 2 * port) : 0;
    }
}

// The frame sync: the frame-done handshake with the scheduler, then the frame's input.
void frame_sync(uint8_t* rdram, GameContext* ctx) {
    uint32_t frame = current_frame() + 1;
    if (!frame_probe(rdram, frame)) {
        wait_forever(rdram, ctx);
    }
    game_half(rdram, frame_done_message) = message_frame_done;
    game_byte(rdram, frame_done_pending) = 1;
    os_call(rdram, ctx, 0x80006FD0, scheduler_queue, frame_done_message, 1);
    game_byte(rdram, game_busy) = 0;
    receive(rdram, ctx, frame_start_queue);
    do {
        os_call(rdram, ctx, 0x800066A0, frame_start_queue, 0, 0);
    } while (int32_t(ctx->gpr[reg::v0]) == 0);
    game_byte(rdram, game_busy) = 1;
    game_byte(rdram, frame_start_pending) = 0;
    frame_checks(rdram, frame);
    players_update(rdram, ctx);
}

// --- Game memory services ---------------------------------------------------------------------

void frame_time_reset(uint8_t* rdram, GameContext*) {
    float seconds = game_float(rdram, 0x800CF9E8 + (game_word(rdram, television) == 0 ? 4 : 0));
    game_float(rdram, frame_time) = seconds;
    game_float(rdram, timer_game_time) = seconds;
    game_float(rdram, 0x800201E0) = seconds;
}

void port_active_set(uint8_t* rdram, GameContext* ctx) {
    int32_t port = a_s32(ctx, reg::a0);
    uint8_t value = uint8_t(a_u32(ctx, reg::a1));
    if (port == -1) {
        for (uint32_t p = 0; p < 4; ++p) game_byte(rdram, 0x80125AC4 + p) = value;
    } else if (port >= 0 && port <= 3) {
        game_byte(rdram, 0x80125AC4 + uint32_t(port)) = value;
    }
}

void id_table_fill_a(uint8_t* rdram, GameContext*) {
    for (uint32_t i = 0; i < 8; ++i) game_byte(rdram, 0x80125B50 + i) = game_byte(rdram, 0x80125B44)++;
    for (uint32_t i = 0; i < 20; ++i) game_byte(rdram, 0x80125B78 + i) = game_byte(rdram, 0x80125B44)++;
}

void id_table_fill_b(uint8_t* rdram, GameContext*) {
    for (uint32_t i = 0; i < 9; ++i) game_byte(rdram, 0x800D5648 + i) = game_byte(rdram, 0x80125B44)++;
}

// The text state as the text routines begin it: two colours, no depth, the cursor at the
// origin, setting 0 with its spacing defaults.
void text_state_reset(uint8_t* rdram, GameContext* ctx) {
    uint32_t colours = a_u32(ctx, reg::a0);
    const uint8_t values[8] = {230, 230, 230, 255, 60, 60, 60, 255};
    for (uint32_t i = 0; i < 8; ++i) game_byte(rdram, colours + i) = values[i];
    game_float(rdram, a_u32(ctx, reg::a1)) = -1.0f;
    game_half(rdram, a_u32(ctx, reg::a2)) = 0;
    game_half(rdram, a_u32(ctx, reg::a3)) = 0;
    game_byte(rdram, a_u32(ctx, reg::t0)) = 0;
    game_byte(rdram, a_u32(ctx, reg::t1)) = game_byte(rdram, 0x800BEE88 + 4);
    game_byte(rdram, a_u32(ctx, reg::t2)) = game_byte(rdram, 0x800BEE88 + 6);
}

// --- Display-list writers ---------------------------------------------------------------------

void render_mode_select(uint8_t* rdram, GameContext*) { append(rdram, display_list_head, 0xE3001001, 0); }
void transform_helper_a(uint8_t* rdram, GameContext* ctx) {
    append(rdram, display_list_head, 0xD9FFFFFF, a_u32(ctx, reg::a0));
}
void viewport_setup(uint8_t* rdram, GameContext* ctx) {
    append(rdram, display_list_ptr, 0xDC080008, view_table);
    set_reg(ctx, reg::v0, 0);
}

// --- Sounds and screens -----------------------------------------------------------------------

void sound_effect_play(uint8_t*, GameContext* ctx) {
    report("frame %u sound 0x%X", current_frame(), a_u32(ctx, reg::a0));
}

// A screen of the front end: a second's timer when it is entered.
template <int Id>
void screen(uint8_t* rdram, GameContext* ctx) {
    if (a_u32(ctx, reg::a0) == 0 || int16_t(game_half(rdram, current_screen)) == Id) {
        return;
    }
    report("frame %u screen %d", current_frame(), Id);
    GameStackFrame frame(ctx, 0x18);
    ctx->fpr[12].fl = 1.0f;
    call_by_address(rdram, ctx, routine::screen_timer_start);
}

// The main routine, with the word that keeps the audio start-up away set first.
void main_routine(uint8_t* rdram, GameContext* ctx) {
    game_word(rdram, no_audio) = 1;
    main_thread_scheduler_800B4EB0(rdram, ctx);
}

template <std::size_t... I>
constexpr std::array<StandIn, sizeof...(I)> screen_stand_ins(std::index_sequence<I...>) {
    return {StandIn{screens::table[I], screen<int(I)>}...};
}

std::vector<StandIn> make_stand_ins() {
    std::vector<StandIn> list = {
        {0x800B4EB0, main_routine},
        // Threads.
        {0x80077FE0, file_loader_thread},
        {0x8007733C, music_thread},
        {0x80076DE0, controller_thread},
        // Main segment A.
        {0x80055944, render_mode_select},
        {0x80055E50, transform_helper_a},
        {0x80054BB0, viewport_setup},
        {0x80062F50, nothing},           // sound_queue_push
        {0x80064908, sound_effect_play},
        {0x8005F338, nothing},           // block_bitmap_mark: nothing here lies in the pak images
        // Main segment B.
        {0x80076A00, nothing},           // players_update_bd
        {0x80080788, players_update},
        {0x80080488, frame_time_reset},
        {0x8007FAB4, nothing},           // model_instance_step
        {0x8007D9DC, nothing},           // hud_draw
        {0x800729CC, text_state_reset},
        {0x80077F20, nothing},           // file_load: the overlay's code is native
        // Main segment C.
        {0x80088C64, frame_sync},
        {0x80080F48, nothing},           // active_objects_step: no objects in the front end here
        {0x80083228, nothing},           // surface_effects_frame
        {0x80089564, nothing},           // entry_table_scan
        {0x8008965C, nothing},           // buffer_half_select
        {0x80081008, nothing},           // instance_pool_reset
        {0x80094698, nothing},           // race_events_update
        {0x80097F8C, nothing},           // drone_block_mark
        {0x80097F48, nothing},           // block_bitmap_mark_b
        {0x80097AA0, nothing},           // profile_defaults
        {0x80086A60, answer_zero},       // model_bank_load
        {0x80099B64, id_table_fill_a},
        {0x8008C2F4, id_table_fill_b},
        {0x80093DC0, port_active_set},
        // Main segment D, other parts.
        {0x800A7768, nothing},           // pak_files_save_all
    };
    for (const StandIn& s : screen_stand_ins(std::make_index_sequence<19>())) {
        list.push_back(s);
    }
    return list;
}

} // namespace

std::span<const StandIn> stand_ins() {
    static const std::vector<StandIn> list = make_stand_ins();
    return list;
}

} // namespace vessik::e2e
