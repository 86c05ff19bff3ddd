// The game's DEFLATE decoder (raw RFC 1951 streams). Output goes straight to its place in game
// memory; back-references read the output in place, so there is no window. Tables come from
// the work pool, which is reset after each block instead of freed.
#include "boot/libc/game_bytes.hpp"
#include "boot/loaders/deflate_bits.hpp"
#include "boot/os_calls.hpp"

using namespace gamecode;
using namespace gamecode::loaders;
using ozarur::game_byte;
using ozarur::game_half;
using ozarur::game_word;

namespace {

constexpr uint32_t length_words_bytes = 1264;   // 316 code lengths of a dynamic block
constexpr uint32_t fixed_lengths_bytes = 1152;  // 288 code lengths of a fixed block

void set_pool_used(uint8_t* rdram, uint32_t used) { game_word(rdram, deflate_globals::pool_used) = used; }

uint32_t pool_alloc(uint8_t* rdram, GameContext* ctx, uint32_t size) {
    set_args(ctx, size);
    pool_alloc_80003F10(rdram, ctx);
    return v0_u32(ctx);
}

struct BuiltTable {
    uint32_t result;
    uint32_t table;
    uint32_t width;
};

// Calls the table builder with the table and width words in this frame.
BuiltTable build_table(uint8_t* rdram, GameContext* ctx, uint32_t lengths, uint32_t n, uint32_t s, uint32_t base,
                       uint32_t extra, uint32_t requested_width) {
    GameStackFrame frame(ctx, 0x30);
    uint32_t table_word = frame.address(0x20);
    uint32_t width_word = frame.address(0x24);
    game_word(rdram, table_word) = 0;
    game_word(rdram, width_word) = requested_width;
    frame.set_stack_arg(rdram, 4, extra);
    frame.set_stack_arg(rdram, 5, table_word);
    frame.set_stack_arg(rdram, 6, width_word);
    set_args(ctx, lengths, n, s, base);
    huffman_table_build_80003F58(rdram, ctx);
    return {v0_u32(ctx), game_word(rdram, table_word), game_word(rdram, width_word)};
}

uint32_t decode_codes(uint8_t* rdram, GameContext* ctx, const BuiltTable& literals, const BuiltTable& distances) {
    set_args(ctx, literals.table, distances.table, literals.width, distances.width);
    deflate_codes_decode_80004624(rdram, ctx);
    return v0_u32(ctx);
}

void store_result(GameContext* ctx, uint32_t code) { set_reg(ctx, reg::v0, code); }

} // namespace

extern "C" void deflate_codes_decode_80004624(uint8_t* rdram, GameContext* ctx) {
    uint32_t literal_table = a_u32(ctx, reg::a0);
    uint32_t distance_table = a_u32(ctx, reg::a1);
    uint32_t bl = a_u32(ctx, reg::a2);
    uint32_t bd = a_u32(ctx, reg::a3);
    uint32_t mask[17];
    for (uint32_t n = 0; n < 17; ++n) {
        mask[n] = game_half(rdram, deflate_tables::masks + 2 * n);
    }

    BitInput in(rdram, ctx);
    uint32_t out = game_word(rdram, deflate_globals::output_cursor);
    auto fail = [&] {
        // An invalid code leaves the bit buffer and count in the globals as they were.
        in.store_cursor();
        game_word(rdram, deflate_globals::output_cursor) = out;
        store_result(ctx, 1);
    };
    // Looks a code up, following sub-table links; false for an invalid code.
    auto look_up = [&](uint32_t table, uint32_t width, HuffmanEntry& e) {
        in.need(width);
        e = HuffmanEntry::read(rdram, table + 8 * (in.buffer & mask[width]));
        while (e.operation > operation_literal) {
            if (e.operation == operation_invalid) {
                return false;
            }
            in.drop(e.bits);
            uint32_t sub_bits = e.operation - 16;
            in.need(sub_bits);
            e = HuffmanEntry::read(rdram, e.word + 8 * (in.buffer & mask[sub_bits]));
        }
        in.drop(e.bits);
        return true;
    };

    // Likewise a block whose literal/length code lengths are all zero has no table at all.
    if (literal_table == 0) {
        return fail();
    }
    for (;;) {
        HuffmanEntry e;
        if (!look_up(literal_table, bl, e)) {
            return fail();
        }
        if (e.operation == operation_literal) {
            game_byte(rdram, out++) = uint8_t(e.value());
            continue;
        }
        if (e.operation == operation_end_of_block) {
            break;
        }
        in.need(e.operation);
        uint32_t length = e.value() + (in.buffer & mask[e.operation]);
        in.drop(e.operation);

        // A block without distance codes has no distance table: a length code there is as
        // invalid as a code with no entry (the game's code would read from address 0).
        if (distance_table == 0 || !look_up(distance_table, bd, e)) {
            return fail();
        }
        in.need(e.operation);
        uint32_t distance = e.value() + (in.buffer & mask[e.operation]);
        in.drop(e.operation);

        // Lowest address first: an overlapping copy repeats the bytes it has just written.
        libc::copy_forward(rdram, out, out - distance, length);
        out += length;
    }
    in.store_bits();
    in.store_cursor();
    game_word(rdram, deflate_globals::output_cursor) = out;
    store_result(ctx, 0);
}

extern "C" void deflate_stored_block_80004B1C(uint8_t* rdram, GameContext* ctx) {
    BitInput in(rdram, ctx);
    in.drop(in.count & 7);
    in.need(16);
    uint32_t length = in.buffer & 0xFFFF;
    in.drop(16);
    in.need(16);
    if (length != (~in.buffer & 0xFFFF)) {
        in.store_cursor();
        return store_result(ctx, 1);
    }
    in.drop(16);
    uint32_t out = game_word(rdram, deflate_globals::output_cursor);
    for (uint32_t n = 0; n < length; ++n) {
        in.need(8);
        game_byte(rdram, out++) = uint8_t(in.buffer);
        in.drop(8);
    }
    game_word(rdram, deflate_globals::output_cursor) = out;
    in.store_bits();
    in.store_cursor();
    store_result(ctx, 0);
}

extern "C" void deflate_fixed_block_80004D3C(uint8_t* rdram, GameContext* ctx) {
    uint32_t lengths = pool_alloc(rdram, ctx, fixed_lengths_bytes);
    for (uint32_t i = 0; i < 288; ++i) {
        uint32_t length = i < 144 ? 8 : i < 256 ? 9 : i < 280 ? 7 : 8;
        game_word(rdram, lengths + 4 * i) = length;
    }
    BuiltTable literals = build_table(rdram, ctx, lengths, 288, 257, deflate_tables::length_base,
                                      deflate_tables::length_extra, 7);
    if (literals.result != 0) {
        set_pool_used(rdram, 0);
        return store_result(ctx, literals.result);
    }
    for (uint32_t i = 0; i < 30; ++i) {
        game_word(rdram, lengths + 4 * i) = 5;
    }
    BuiltTable distances = build_table(rdram, ctx, lengths, 30, 0, deflate_tables::distance_base,
                                       deflate_tables::distance_extra, 5);
    // An incomplete distance set is accepted here.
    if (distances.result > 1) {
        set_pool_used(rdram, 0);
        return store_result(ctx, distances.result);
    }
    if (decode_codes(rdram, ctx, literals, distances) != 0) {
        return store_result(ctx, 1);
    }
    set_pool_used(rdram, 0);
    store_result(ctx, 0);
}

extern "C" void deflate_dynamic_block_80004F04(uint8_t* rdram, GameContext* ctx) {
    uint32_t lengths = pool_alloc(rdram, ctx, length_words_bytes);
    uint32_t mask[17];
    for (uint32_t n = 0; n < 17; ++n) {
        mask[n] = game_half(rdram, deflate_tables::masks + 2 * n);
    }

    BitInput in(rdram, ctx);
    auto fail = [&](uint32_t code) {
        in.store_cursor();
        store_result(ctx, code);
    };
    in.need(5);
    uint32_t literal_count = 257 + (in.buffer & 0x1F);
    in.drop(5);
    in.need(5);
    uint32_t distance_count = 1 + (in.buffer & 0x1F);
    in.drop(5);
    in.need(4);
    uint32_t code_length_count = 4 + (in.buffer & 0xF);
    in.drop(4);
    if (literal_count > 286 || distance_count > 30) {
        return fail(1);
    }

    // The code-length code.
    uint32_t position = 0;
    for (; position < code_length_count; ++position) {
        in.need(3);
        uint32_t slot = game_word(rdram, deflate_tables::code_length_order + 4 * position);
        game_word(rdram, lengths + 4 * slot) = in.buffer & 7;
        in.drop(3);
    }
    for (; position < 19; ++position) {
        game_word(rdram, lengths + 4 * game_word(rdram, deflate_tables::code_length_order + 4 * position)) = 0;
    }
    BuiltTable code_lengths = build_table(rdram, ctx, lengths, 19, 19, 0, 0, 7);
    if (code_lengths.result != 0) {
        set_pool_used(rdram, 0);
        return fail(code_lengths.result);
    }
    // All code-length code lengths zero leaves no table to look in (the game's code would read
    // from address 0): an error in the stream like any other.
    if (code_lengths.table == 0) {
        set_pool_used(rdram, 0);
        return fail(1);
    }

    // The literal/length and distance code lengths.
    uint32_t total = literal_count + distance_count;
    uint32_t previous = 0;
    uint32_t i = 0;
    while (i < total) {
        in.need(code_lengths.width);
        HuffmanEntry e = HuffmanEntry::read(rdram, code_lengths.table + 8 * (in.buffer & mask[code_lengths.width]));
        in.drop(e.bits);
        uint32_t value = e.value();
        uint32_t repeat;
        uint32_t length;
        if (value < 16) {
            game_word(rdram, lengths + 4 * i++) = value;
            previous = value;
            continue;
        }
        if (value == 16) {
            in.need(2);
            repeat = 3 + (in.buffer & 3);
            in.drop(2);
            length = previous;
        } else if (value == 17) {
            in.need(3);
            repeat = 3 + (in.buffer & 7);
            in.drop(3);
            length = previous = 0;
        } else {
            in.need(7);
            repeat = 11 + (in.buffer & 0x7F);
            in.drop(7);
            length = previous = 0;
        }
        if (i + repeat > total) {
            return fail(1);
        }
        while (repeat-- != 0) {
            game_word(rdram, lengths + 4 * i++) = length;
        }
    }

    set_pool_used(rdram, length_words_bytes);
    in.store_bits();
    in.store_cursor();
    BuiltTable literals = build_table(rdram, ctx, lengths, literal_count, 257, deflate_tables::length_base,
                                      deflate_tables::length_extra, game_word(rdram, deflate_tables::literal_width));
    if (literals.result != 0) {
        set_pool_used(rdram, 0);
        return store_result(ctx, literals.result);
    }
    BuiltTable distances = build_table(rdram, ctx, lengths + 4 * literal_count, distance_count, 0,
                                       deflate_tables::distance_base, deflate_tables::distance_extra,
                                       game_word(rdram, deflate_tables::distance_width));
    if (distances.result != 0) {
        set_pool_used(rdram, 0);
        return store_result(ctx, distances.result);
    }
    if (decode_codes(rdram, ctx, literals, distances) != 0) {
        return store_result(ctx, 1);
    }
    set_pool_used(rdram, 0);
    store_result(ctx, 0);
}

extern "C" void deflate_block_80005694(uint8_t* rdram, GameContext* ctx) {
    uint32_t last_flag = a_u32(ctx, reg::a0);
    BitInput in(rdram, ctx);
    in.need(1);
    game_word(rdram, last_flag) = in.buffer & 1;
    in.drop(1);
    in.need(2);
    uint32_t type = in.buffer & 3;
    in.drop(2);
    in.store_bits();
    in.store_cursor();
    switch (type) {
    case 0: return deflate_stored_block_80004B1C(rdram, ctx);
    case 1: return deflate_fixed_block_80004D3C(rdram, ctx);
    case 2: return deflate_dynamic_block_80004F04(rdram, ctx);
    default: return store_result(ctx, 1);
    }
}

extern "C" void deflate_decode_80005838(uint8_t* rdram, GameContext* ctx) {
    game_word(rdram, deflate_globals::bit_count) = 0;
    game_word(rdram, deflate_globals::bit_buffer) = 0;
    GameStackFrame frame(ctx, 0x20);
    uint32_t last_flag = frame.address(0x18);
    do {
        set_args(ctx, last_flag);
        deflate_block_80005694(rdram, ctx);
        if (v0_u32(ctx) != 0) {
            return store_result(ctx, 1);
        }
    } while (game_word(rdram, last_flag) == 0);
    store_result(ctx, 0);
}

extern "C" void deflate_input_refill_80005894(uint8_t* rdram, GameContext* ctx) {
    using namespace deflate_globals;
    os::poll_message(rdram, ctx, transfer_queue);
    uint32_t cursor;
    uint32_t next;
    if (game_word(rdram, toggle) != 0) {
        cursor = input_buffer_a;
        next = input_buffer_b;
        game_word(rdram, toggle) = 0;
    } else {
        cursor = input_buffer_b;
        next = input_buffer_a;
        game_word(rdram, toggle) = 1;
    }
    game_word(rdram, input_end) = cursor + input_buffer_size;
    uint32_t offset = game_word(rdram, rom_offset) + input_buffer_size;
    game_word(rdram, rom_offset) = offset;
    os::invalidate_dcache(rdram, ctx, next, input_buffer_size);
    os::pi_read(rdram, ctx, request, offset, next, input_buffer_size, transfer_queue);
    uint32_t value = game_byte(rdram, cursor) | (uint32_t(game_byte(rdram, cursor + 1)) << 8);
    game_word(rdram, input_cursor) = cursor + 2;
    set_reg(ctx, reg::v0, value);
}
