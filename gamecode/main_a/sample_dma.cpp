// The sample DMA cache: the used list stays in ascending order of cartridge address, so a
// request is answered by the first buffer that holds it or loaded into a free one.
#include "gamecode/main_a/sample_dma.hpp"

#include "boot/audio/audio_common.hpp"
#include "boot/os_calls.hpp"

using namespace gamecode;
using namespace gamecode::audio;
namespace dma = gamecode::sample_dma;

namespace {

uint32_t record_at(uint32_t i) { return dma::records + dma::record_size * i; }

// When every buffer is in use (more windows than buffers over two frames) the game would follow
// a null free list; take back the least recently used buffer instead.
uint32_t reclaim_least_recent(uint8_t* rdram, GameContext* ctx) {
    uint32_t oldest = game_word(rdram, dma::state + 4);
    for (uint32_t r = oldest; r != 0; r = game_word(rdram, r + link::next)) {
        if (game_word(rdram, r + dma::rec::last_used) < game_word(rdram, oldest + dma::rec::last_used)) {
            oldest = r;
        }
    }
    if (oldest == game_word(rdram, dma::state + 4)) {
        game_word(rdram, dma::state + 4) = game_word(rdram, oldest + link::next);
    }
    list_unlink(rdram, ctx, oldest);
    return oldest;
}

void start_transfer(uint8_t* rdram, GameContext* ctx, uint32_t rom, uint32_t buffer) {
    uint32_t k = game_word(rdram, dma::dma_count);
    game_word(rdram, dma::dma_count) = k + 1;
    GameStackFrame frame(ctx, 0x20);
    frame.set_stack_arg(rdram, 4, buffer);
    frame.set_stack_arg(rdram, 5, dma::buffer_size);
    frame.set_stack_arg(rdram, 6, dma::completion_queue);
    // 32 message records serve 32 transfers a frame; a reclaimed buffer can make more, so the
    // slot wraps rather than running into the completion queue behind the array.
    set_args(ctx, dma::io_messages + 24 * (k & (dma::record_count - 1)), 0, 0, rom);
    call_by_address(rdram, ctx, dma::pi_start_dma);
}

} // namespace

extern "C" void sample_dma_fetch_80061A88(uint8_t* rdram, GameContext* ctx) {
    uint32_t address = a_u32(ctx, reg::a0);
    int32_t length = a_s32(ctx, reg::a1);
    uint32_t counter = game_word(rdram, dma::frame_counter);

    uint32_t previous = 0;
    for (uint32_t r = game_word(rdram, dma::state + 4); r != 0; r = game_word(rdram, r + link::next)) {
        uint32_t rom = game_word(rdram, r + dma::rec::rom);
        if (rom > address) {
            break;
        }
        if (int32_t(address + uint32_t(length)) <= int32_t(rom + dma::buffer_size)) {
            game_word(rdram, r + dma::rec::last_used) = counter;
            uint32_t physical = virtual_to_physical(rdram, ctx, game_word(rdram, r + dma::rec::buffer) + address - rom);
            set_reg(ctx, reg::v0, physical);
            return;
        }
        previous = r;
    }

    uint32_t r = game_word(rdram, dma::state + 8);
    if (r != 0) {
        game_word(rdram, dma::state + 8) = game_word(rdram, r + link::next);
        list_unlink(rdram, ctx, r);
    } else {
        r = reclaim_least_recent(rdram, ctx);
        if (previous == r) {
            previous = game_word(rdram, r + link::previous);
        }
    }

    if (previous != 0) {
        list_link(rdram, ctx, r, previous);
    } else {
        uint32_t head = game_word(rdram, dma::state + 4);
        game_word(rdram, r + link::next) = head;
        game_word(rdram, r + link::previous) = 0;
        if (head != 0) {
            game_word(rdram, head + link::previous) = r;
        }
        game_word(rdram, dma::state + 4) = r;
    }

    uint32_t odd = address & 1;
    address -= odd;
    game_word(rdram, r + dma::rec::rom) = address;
    game_word(rdram, r + dma::rec::last_used) = counter;
    uint32_t buffer = game_word(rdram, r + dma::rec::buffer);
    start_transfer(rdram, ctx, address, buffer);
    set_reg(ctx, reg::v0, virtual_to_physical(rdram, ctx, buffer) + odd);
}

extern "C" void sample_dma_init_80063CAC(uint8_t* rdram, GameContext* ctx) {
    uint32_t out = a_u32(ctx, reg::a0);
    if (game_byte(rdram, dma::state + 0) == 0) {
        game_word(rdram, dma::state + 4) = 0;
        game_word(rdram, dma::state + 8) = record_at(0);
        game_word(rdram, record_at(0) + link::next) = 0;
        game_word(rdram, record_at(0) + link::previous) = 0;
        for (uint32_t i = 1; i < dma::record_count; ++i) {
            list_link(rdram, ctx, record_at(i), record_at(i - 1));
            game_word(rdram, record_at(i - 1) + dma::rec::buffer) = heap_alloc(rdram, ctx, dma::audio_heap, 1, dma::buffer_size);
        }
        game_word(rdram, record_at(dma::record_count - 1) + dma::rec::buffer) =
            heap_alloc(rdram, ctx, dma::audio_heap, 1, dma::buffer_size);
        game_byte(rdram, dma::state + 0) = 1;
    }
    game_word(rdram, out) = dma::state;
    set_reg(ctx, reg::v0, dma::fetch_routine);
}

extern "C" void sample_dma_frame_reset_800630D8(uint8_t* rdram, GameContext* ctx) {
    int32_t started = a_s32(ctx, reg::s4);
    for (int32_t i = 0; i < started; ++i) {
        os::recv_message(rdram, ctx, dma::completion_queue, 0, 0);
    }
    uint32_t counter = game_word(rdram, dma::frame_counter);
    uint32_t r = game_word(rdram, dma::state + 4);
    while (r != 0) {
        uint32_t next = game_word(rdram, r + link::next);
        if (game_word(rdram, r + dma::rec::last_used) + 1 < counter) {
            if (r == game_word(rdram, dma::state + 4)) {
                game_word(rdram, dma::state + 4) = next;
            }
            list_unlink(rdram, ctx, r);
            uint32_t first_free = game_word(rdram, dma::state + 8);
            if (first_free != 0) {
                list_link(rdram, ctx, r, first_free);
            } else {
                game_word(rdram, r + link::next) = 0;
                game_word(rdram, r + link::previous) = 0;
                game_word(rdram, dma::state + 8) = r;
            }
        }
        r = next;
    }
}

extern "C" void audio_heap_take_80063C74(uint8_t* rdram, GameContext* ctx) {
    uint32_t heap = a_u32(ctx, reg::a0);
    int32_t count = a_s32(ctx, reg::a1);
    int32_t size = a_s32(ctx, reg::a2);
    set_reg(ctx, reg::v0, heap_alloc(rdram, ctx, heap, count, size));
}
