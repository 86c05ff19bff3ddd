// The boot segment's cartridge reads: a plain synchronous read, the DEFLATE loader and the
// LZSS loader. The runtime completes every transfer before its start call returns, so the
// loaders' non-blocking polls of the completion queue succeed at once and they never give way
// to another game thread while they decode.
#include "boot/os_calls.hpp"
#include "gamecode/boot/loaders.hpp"

using namespace gamecode;
using namespace gamecode::loaders;
using ozarur::game_byte;
using ozarur::game_word;

namespace {

// Main segment routines that lend the loader a pool from the top of the main segment's heap.
constexpr uint32_t top_alloc = 0x800AF36C;
constexpr uint32_t top_reset = 0x800AF358;
constexpr uint32_t top_pointer = 0x8010C454;

// 0: no limit.
thread_local uint32_t unpack_end = 0;

} // namespace

namespace gamecode::loaders {
UnpackLimit::UnpackLimit(uint32_t end) : outer_(unpack_end) { unpack_end = end; }
UnpackLimit::~UnpackLimit() { unpack_end = outer_; }
} // namespace gamecode::loaders

extern "C" void rom_read_80000770(uint8_t* rdram, GameContext* ctx) {
    uint32_t offset = a_u32(ctx, reg::a0);
    uint32_t destination = a_u32(ctx, reg::a1);
    uint32_t size = a_u32(ctx, reg::a2);
    GameStackFrame frame(ctx, 0x40);
    uint32_t request = frame.address(0x20);
    os::invalidate_dcache(rdram, ctx, destination, size);
    os::pi_read(rdram, ctx, request, offset, destination, size, rom_read_queue);
    os::recv_message(rdram, ctx, rom_read_queue, 0, 1);
}

extern "C" void deflate_load_800059D4(uint8_t* rdram, GameContext* ctx) {
    using namespace deflate_globals;
    uint32_t offset = a_u32(ctx, reg::a0);
    uint32_t destination = a_u32(ctx, reg::a1);
    uint32_t from_main_segment = a_u32(ctx, reg::a2);

    game_word(rdram, output_cursor) = destination;
    game_word(rdram, rom_offset) = offset;
    // Cursor and end equal, so the decoder's first fetch goes through the refill.
    game_word(rdram, input_cursor) = input_buffer_a;
    game_word(rdram, input_end) = input_buffer_a;
    game_word(rdram, toggle) = 1;
    os::invalidate_dcache(rdram, ctx, input_buffer_a, input_buffer_size);
    os::pi_read(rdram, ctx, request, offset, input_buffer_a, input_buffer_size, transfer_queue);

    uint32_t base = fixed_pool_base;
    if (from_main_segment != 0) {
        set_args(ctx, loaders::pool_size);
        call_by_address(rdram, ctx, top_alloc);
        base = game_word(rdram, top_pointer);
    }
    set_args(ctx, base, loaders::pool_size);
    pool_init_80003EF0(rdram, ctx);

    // Kept: an error in the stream is not reported; the count says how far the output got.
    deflate_decode_80005838(rdram, ctx);

    if (from_main_segment != 0) {
        call_by_address(rdram, ctx, top_reset);
    }
    os::poll_message(rdram, ctx, transfer_queue);
    set_reg(ctx, reg::v0, game_word(rdram, output_cursor) - destination);
}

extern "C" void lzss_refill_80003B80(uint8_t* rdram, GameContext* ctx) {
    using namespace lzss_globals;
    os::poll_message(rdram, ctx, transfer_queue);
    bool first = game_word(rdram, toggle) == 1;
    uint32_t filled = first ? input_buffer_a : input_buffer_b;
    uint32_t next = first ? input_buffer_b : input_buffer_a;
    uint32_t offset = game_word(rdram, next_offset);
    os::invalidate_dcache(rdram, ctx, next, input_buffer_size);
    os::pi_read(rdram, ctx, request, offset, next, input_buffer_size, transfer_queue);
    game_word(rdram, next_offset) = offset + input_buffer_size;
    game_word(rdram, toggle) ^= 1;
    // The result travels in t1; s0..s4 are the routine's scratch and are left changed.
    set_reg(ctx, reg::t1, filled);
    set_reg(ctx, reg::s0, filled);
    set_reg(ctx, reg::s1, next);
    set_reg(ctx, reg::s2, offset);
    set_reg(ctx, reg::s3, game_word(rdram, toggle));
    set_reg(ctx, reg::s4, transfer_queue);
}

extern "C" void lzss_load_80003C6C(uint8_t* rdram, GameContext* ctx) {
    using namespace lzss_globals;
    uint32_t offset = a_u32(ctx, reg::a0);
    uint32_t destination = a_u32(ctx, reg::a1);
    // The refill changes s0..s4; this routine keeps its callers' saved registers.
    int64_t saved[5];
    for (int r = 0; r < 5; ++r) {
        saved[r] = ctx->gpr[reg::s0 + r];
    }

    game_word(rdram, toggle) = 1;
    os::invalidate_dcache(rdram, ctx, input_buffer_a, input_buffer_size);
    os::pi_read(rdram, ctx, request, offset, input_buffer_a, input_buffer_size, transfer_queue);
    game_word(rdram, next_offset) = offset + input_buffer_size;

    uint32_t read = input_buffer_a;
    int32_t left = 0;
    auto next_byte = [&]() -> uint32_t {
        if (left <= 0) {
            lzss_refill_80003B80(rdram, ctx);
            read = a_u32(ctx, reg::t1);
            left = int32_t(input_buffer_size);
        }
        --left;
        return game_byte(rdram, read++);
    };

    uint32_t bits_left = 0;
    uint32_t flags = 0;
    uint32_t window = 1;
    uint32_t out = destination;
    const uint32_t limit = unpack_end;
    auto put = [&](uint8_t b) {
        if (limit != 0 && out >= limit) {
            return false;
        }
        game_byte(rdram, out++) = b;
        return true;
    };
    bool fits = true;
    while (fits) {
        if (bits_left == 0) {
            flags = next_byte();
            bits_left = 7;
        } else {
            --bits_left;
            flags >>= 1;
        }
        if (flags & 1) {
            fits = put(uint8_t(next_byte()));
            window = (window + 1) & 0xFFF;
            continue;
        }
        uint32_t b1 = next_byte();
        uint32_t b2 = next_byte();
        uint32_t position = ((b1 >> 4) << 8) | b2;
        if (position == 0 && (b1 & 15) == 0) {
            break;
        }
        uint32_t length = (b1 & 15) + 2;
        uint32_t distance = window > position ? window - position : window - position + 4096;
        // The window is the output itself: a distance before the destination reads the game
        // memory below it, as the game's code does.
        for (uint32_t n = 0; n < length && fits; ++n) {
            fits = put(game_byte(rdram, out - distance));
            window = (window + 1) & 0xFFF;
        }
    }
    os::poll_message(rdram, ctx, transfer_queue);
    for (int r = 0; r < 5; ++r) {
        ctx->gpr[reg::s0 + r] = saved[r];
    }
    set_reg(ctx, reg::v0, out - destination + (fits ? 0 : 1));
}
