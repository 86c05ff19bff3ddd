// Best times: 16-bit packed times, five-place lists ranked and filled, and the merged table of
// every profile in use rebuilt around the entries the game keeps for itself.
#include "main_c/save_data_internal.hpp"

using namespace gamecode;
using namespace gamecode::save_data;
using namespace gamecode::save_data::detail;
using ozarur::game_byte;
using ozarur::game_half;
using ozarur::game_word;

namespace {

constexpr uint32_t places = 5;
constexpr uint8_t empty_owner = 0xFF;

struct Time {
    uint32_t minutes, seconds, hundredths;
};

Time unpack(uint16_t packed) { return {uint32_t(packed >> 13), uint32_t((packed >> 7) & 0x3F), uint32_t(packed & 0x7F)}; }

void store(uint8_t* rdram, GameContext* ctx, uint32_t address, Time t) {
    game_half(rdram, address) = t.minutes >= 8 ? slowest_time
                                               : uint16_t((t.minutes << 13) | ((t.seconds & 0x3F) << 7) | (t.hundredths & 0x7F));
    mark(rdram, ctx, address, 2);
}

// An equal time goes before the entry it equals.
int32_t rank(uint8_t* rdram, Time t, uint32_t list) {
    if (t.minutes == 0 && t.seconds == 0 && t.hundredths == 0) {
        return -1;
    }
    for (uint32_t i = 0; i < places; ++i) {
        const uint16_t packed = game_half(rdram, list + 2 * i);
        const Time e = unpack(packed);
        if (packed == 0 || t.minutes < e.minutes || (t.minutes == e.minutes && t.seconds < e.seconds) ||
            (t.minutes == e.minutes && t.seconds == e.seconds && t.hundredths <= e.hundredths)) {
            return int32_t(i);
        }
    }
    return -1;
}

void insert(uint8_t* rdram, GameContext* ctx, uint32_t list, uint32_t owners, uint32_t place, Time t, uint8_t owner) {
    for (uint32_t i = places - 1; i > place && i < places; --i) {
        call_args(rdram, ctx, memory_copy_routine, list + 2 * i, list + 2 * (i - 1), 2);
        mark(rdram, ctx, list + 2 * i, 2);
        if (owners != 0) {
            game_byte(rdram, owners + i) = game_byte(rdram, owners + i - 1);
        }
    }
    store(rdram, ctx, list + 2 * place, t);
    if (owners != 0) {
        game_byte(rdram, owners + place) = owner;
    }
}

void remove_place(uint8_t* rdram, uint32_t record, uint32_t place) {
    for (uint32_t i = place; i + 1 < places; ++i) {
        game_byte(rdram, record + i) = game_byte(rdram, record + i + 1);
        game_half(rdram, record + table_times + 2 * i) = game_half(rdram, record + table_times + 2 * (i + 1));
    }
    game_byte(rdram, record + places - 1) = empty_owner;
    game_half(rdram, record + table_times + 2 * (places - 1)) = 0;
}

} // namespace

namespace gamecode::save_data::detail {

void best_times_merge(uint8_t* rdram, GameContext* ctx) {
    for (uint32_t t = 0; t < track_count; ++t) {
        for (uint32_t d = 0; d < 2; ++d) {
            const uint32_t record = best_times_record(d, t);
            for (uint32_t i = 0; i < places; ++i) {
                while (game_byte(rdram, record + i) < first_kept_owner) remove_place(rdram, record, i);
            }
            for (uint32_t v = 0; v < 4; ++v) {
                for (uint32_t j = 0; j < profile_count; ++j) {
                    const uint32_t q = profile(v, j);
                    if ((game_byte(rdram, q + 1) & 1) == 0) {
                        continue;
                    }
                    for (uint32_t k = 0; k < places; ++k) {
                        const Time time = unpack(game_half(rdram, profile_time(q, d, t, k)));
                        const int32_t place = rank(rdram, time, record + table_times);
                        if (place >= 0) {
                            insert(rdram, ctx, record + table_times, record, uint32_t(place), time, uint8_t(5 * v + j));
                        }
                    }
                }
            }
        }
    }
}

} // namespace gamecode::save_data::detail

extern "C" void best_time_store_80094A40(uint8_t* rdram, GameContext* ctx) {
    const Time t{a_u32(ctx, reg::a1), a_u32(ctx, reg::a2), a_u32(ctx, reg::a3)};
    GameStackFrame frame(ctx, 0x18);
    store(rdram, ctx, a_u32(ctx, reg::a0), t);
}

extern "C" void best_time_insert_80094A98(uint8_t* rdram, GameContext* ctx) {
    const uint8_t owner = uint8_t(game_word(rdram, a_u32(ctx, reg::sp) + 28));
    const Time t{a_u32(ctx, reg::s6), a_u32(ctx, reg::s7), a_u32(ctx, reg::fp)};
    GameStackFrame frame(ctx, 0x20);
    insert(rdram, ctx, a_u32(ctx, reg::s3), a_u32(ctx, reg::s4), a_u32(ctx, reg::s5), t, owner);
}

extern "C" void best_time_rank_80094B2C(uint8_t* rdram, GameContext* ctx) {
    const Time t{a_u32(ctx, reg::a0), a_u32(ctx, reg::a1), a_u32(ctx, reg::a2)};
    set_reg(ctx, reg::v0, uint32_t(rank(rdram, t, a_u32(ctx, reg::a3))));
}

extern "C" void best_times_rebuild_80094BFC(uint8_t* rdram, GameContext* ctx) {
    GameStackFrame frame(ctx, 0x40);
    best_times_merge(rdram, ctx);
}
