// Save buffers and profiles: the layout's checksums, a fresh buffer and profile, the header's
// copy of the race options, and the check (and repair) of a buffer read from the pak.
#include "main_c/save_data_internal.hpp"

using namespace gamecode;
using namespace gamecode::save_data;
using namespace gamecode::save_data::detail;
using ozarur::game_byte;
using ozarur::game_half;

namespace {

constexpr uint32_t header_sum_count = 63;

// The areas of a profile under a checksum: checksum byte offset and covered length.
struct SummedArea {
    uint32_t offset;
    uint32_t count;
};

void copy_signature(uint8_t* rdram, uint32_t destination, uint32_t source) {
    for (uint32_t i = 0; i < 8; ++i) {
        game_byte(rdram, destination + i) = game_byte(rdram, source + i);
    }
}

void clear_area(uint8_t* rdram, GameContext* ctx, uint32_t address, uint32_t count) {
    memory_fill_zero(rdram, ctx, address, count);
    mark(rdram, ctx, address, count);
}

bool area_damaged(uint8_t* rdram, uint32_t checksum_byte, uint32_t count) {
    return byte_sum(rdram, count, checksum_byte + 1) != game_byte(rdram, checksum_byte);
}

void profile_make(uint8_t* rdram, GameContext* ctx, uint32_t profile, uint32_t player) {
    memory_fill_zero(rdram, ctx, profile, profile_size);
    game_byte(rdram, profile + 1) |= 1;
    mark(rdram, ctx, profile + 1, 1);
    const uint32_t working = working_profiles + profile_size * player;
    for (uint32_t i = 0; i < 9; ++i) {
        game_byte(rdram, profile + identity_copy + i) = game_byte(rdram, working + identity_copy + i);
    }
    profile_car_store(rdram, ctx, profile + chosen_car, car_count);
    profile_flag_store(rdram, ctx, profile + chosen_car, 1);
    car_settings_fill_defaults(rdram, ctx, profile);
    mark(rdram, ctx, profile, profile_size);
}

uint32_t profile_check(uint8_t* rdram, GameContext* ctx, uint32_t q, bool repair) {
    uint32_t damaged = 0;
    if (area_damaged(rdram, q, 51)) {
        damaged = 1;
        if (repair) {
            profile_make(rdram, ctx, q, 0);
            game_byte(rdram, q + 1) &= 0xFE;
            mark(rdram, ctx, q + 1, 1);
        }
    }
    SummedArea cleared[16] = {{best_times - 1, 440}};
    uint32_t n = 1;
    for (uint32_t i = 0; i < 12; ++i) cleared[n++] = {records + 32 * i, 31};
    cleared[n++] = {stats, 19};
    for (uint32_t i = 0; i < 2; ++i) cleared[n++] = {blocks + 0x60 * i, 95};
    for (const SummedArea& area : cleared) {
        if (area_damaged(rdram, q + area.offset, area.count)) {
            damaged = 1;
            if (repair) clear_area(rdram, ctx, q + area.offset + 1, area.count);
        }
    }
    // One damaged entry resets every car's settings; the later entries then match again.
    for (uint32_t c = 0; c < car_count; ++c) {
        if (area_damaged(rdram, car_entry(q, c), 12)) {
            damaged = 1;
            if (repair) car_settings_fill_defaults(rdram, ctx, q);
        }
    }
    return damaged;
}

} // namespace

namespace gamecode::save_data::detail {

void mark(uint8_t* rdram, GameContext* ctx, uint32_t address, uint32_t length, bool clean) {
    set_reg(ctx, reg::t1, clean ? 1 : 0);
    call_args(rdram, ctx, block_bitmap_mark_routine, address, length);
}

void memory_fill_zero(uint8_t* rdram, GameContext* ctx, uint32_t address, uint32_t length) {
    call_args(rdram, ctx, memory_set_routine, address, 0, length);
}

uint8_t byte_sum(uint8_t* rdram, uint32_t count, uint32_t address) {
    uint8_t sum = 0;
    for (uint32_t i = 0; i < count; ++i) sum = uint8_t(sum + game_byte(rdram, address + i));
    return sum;
}

void checksum_update(uint8_t* rdram, GameContext* ctx, uint32_t count, uint32_t checksum_byte) {
    const uint8_t sum = byte_sum(rdram, count, checksum_byte + 1);
    if (game_byte(rdram, checksum_byte) != sum) {
        game_byte(rdram, checksum_byte) = sum;
        mark(rdram, ctx, checksum_byte, 1);
    }
}

void header_sync(uint8_t* rdram, GameContext* ctx, uint32_t player) {
    const uint32_t b = buffer(player);
    for (uint32_t k = 0; k < race_option_count; ++k) {
        set_args(ctx, player, k, game_byte(rdram, race_options + k));
        save_header_option_set_80096F20(rdram, ctx);
    }
    for (uint32_t i = 0; i < 2; ++i) {
        const uint8_t value = uint8_t(game_half(rdram, settings_words[i]));
        if (game_byte(rdram, b + header_settings + i) != value) {
            game_byte(rdram, b + header_settings + i) = value;
            mark(rdram, ctx, b + header_settings + i, 1);
        }
    }
}

// The header's checksum stays 0 until a write-back stores it, so a fresh buffer fails its
// header check until then (the game relies on nothing else).
void buffer_reset(uint8_t* rdram, GameContext* ctx, uint32_t player) {
    const uint32_t b = buffer(player);
    memory_fill_zero(rdram, ctx, b, buffer_size);
    copy_signature(rdram, b + 1, signature_new);
    game_byte(rdram, b + 9) = uint8_t(version);
    game_byte(rdram, buffer_loaded + player) = 0;
    header_sync(rdram, ctx, player);
    mark(rdram, ctx, b, buffer_size, true);
}

uint32_t buffer_check(uint8_t* rdram, GameContext* ctx, uint32_t player, bool repair) {
    const uint32_t b = buffer(player);
    uint32_t damaged = 0;
    if (game_byte(rdram, b + 9) != version) {
        damaged = 1;
        if (repair) {
            buffer_reset(rdram, ctx, player);
            game_byte(rdram, buffer_loaded + player) = 1;
            mark(rdram, ctx, b, buffer_size);
        }
    }
    if (area_damaged(rdram, b, header_sum_count)) {
        damaged = 1;
        if (repair) {
            copy_signature(rdram, b + 1, signature_repaired);
            game_byte(rdram, b + 9) = uint8_t(version);
            header_sync(rdram, ctx, player);
            mark(rdram, ctx, b, header_size);
        }
    }
    for (uint32_t j = 0; j < profile_count; ++j) {
        damaged |= profile_check(rdram, ctx, profile(player, j), repair);
    }
    return damaged;
}

} // namespace gamecode::save_data::detail

extern "C" void save_bytes_mark_clean_80096E48(uint8_t* rdram, GameContext* ctx) {
    mark(rdram, ctx, a_u32(ctx, reg::a0), a_u32(ctx, reg::a1), true);
}

extern "C" void byte_sum_80096E68(uint8_t* rdram, GameContext* ctx) {
    set_reg(ctx, reg::v0, byte_sum(rdram, a_u32(ctx, reg::a0), a_u32(ctx, reg::a1)));
}

extern "C" void save_block_checksum_update_80096EE0(uint8_t* rdram, GameContext* ctx) {
    checksum_update(rdram, ctx, a_u32(ctx, reg::a0), a_u32(ctx, reg::a3));
}

extern "C" void save_header_option_set_80096F20(uint8_t* rdram, GameContext* ctx) {
    const uint32_t address = buffer(a_u32(ctx, reg::a0)) + header_options + a_u32(ctx, reg::a1);
    const uint8_t value = uint8_t(a_u32(ctx, reg::a2));
    if (game_byte(rdram, address) != value) {
        game_byte(rdram, address) = value;
        mark(rdram, ctx, address, 1);
    }
}

extern "C" void save_header_sync_80096F78(uint8_t* rdram, GameContext* ctx) {
    GameStackFrame frame(ctx, 0x20);
    header_sync(rdram, ctx, a_u32(ctx, reg::s0));
}

extern "C" void profile_init_80097FCC(uint8_t* rdram, GameContext* ctx) {
    const uint32_t q = a_u32(ctx, reg::a0), player = a_u32(ctx, reg::a1);
    GameStackFrame frame(ctx, 0x20);
    profile_make(rdram, ctx, q, player);
}

extern "C" void save_buffer_reset_800980BC(uint8_t* rdram, GameContext* ctx) {
    GameStackFrame frame(ctx, 0x20);
    buffer_reset(rdram, ctx, a_u32(ctx, reg::s2));
}

extern "C" void save_buffer_check_80098190(uint8_t* rdram, GameContext* ctx) {
    GameStackFrame frame(ctx, 0x30);
    const uint32_t damaged = buffer_check(rdram, ctx, a_u32(ctx, reg::s7), (a_u32(ctx, reg::s5) & 0xFF) != 0);
    set_reg(ctx, reg::v0, damaged);
}
