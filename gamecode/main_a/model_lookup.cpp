// Model lookup by name: the game's binary search, a bounded string copy, and the search of a
// range of name banks.
#include "gamecode/main_a/model_lookup.hpp"

#include "gamecode/hook_natives.hpp"
#include "main_a/sorted_search.hpp"

using namespace gamecode;
using ozarur::game_byte;
using ozarur::game_word;
namespace mn = gamecode::model_names;

namespace gamecode::main_a {

uint32_t sorted_search(uint8_t* rdram, GameContext* ctx, uint32_t key, uint32_t base, uint32_t count, uint32_t size,
                       uint32_t compare) {
    if (count == 0 || size == 0) {
        return 0;
    }
    const uint32_t end = base + count * size;
    GameStackFrame frame(ctx, 0x20);
    GameFunction* routine = zarnik::find_function_by_vram(compare);
    auto compare_with = [&](uint32_t element) {
        set_args(ctx, key, element);
        routine(rdram, ctx);
        return a_s32(ctx, reg::v0);
    };
    while (count != 0) {
        const uint32_t half = count >> 1;
        const uint32_t probe = base + half * size;
        const int32_t c = compare_with(probe);
        if (c == 0) {
            return probe;
        }
        if (c < 0) {
            count = half;
        } else {
            base = probe + size;
            count = (count & 1) ? half : half - 1;
        }
    }
    // One more probe where the search ended: an element already compared is compared again.
    if (base < end && compare_with(base) == 0) {
        return base;
    }
    return 0;
}

} // namespace gamecode::main_a

namespace {

void copy_bounded(uint8_t* rdram, uint32_t destination, uint32_t source, uint32_t count) {
    uint32_t k = 0;
    for (; k < count; ++k) {
        const uint8_t c = game_byte(rdram, source + k);
        game_byte(rdram, destination + k) = c;
        if (c == 0) {
            break;
        }
    }
    for (++k; k < count; ++k) {
        game_byte(rdram, destination + k) = 0;
    }
}

} // namespace

extern "C" void bsearch_8005BCB4(uint8_t* rdram, GameContext* ctx) {
    const uint32_t compare = game_word(rdram, a_u32(ctx, reg::sp) + 16);
    set_reg(ctx, reg::v0, main_a::sorted_search(rdram, ctx, a_u32(ctx, reg::a0), a_u32(ctx, reg::a1), a_u32(ctx, reg::a2),
                                                a_u32(ctx, reg::a3), compare));
}

extern "C" void string_copy_bounded_8005BDDC(uint8_t* rdram, GameContext* ctx) {
    copy_bounded(rdram, a_u32(ctx, reg::a0), a_u32(ctx, reg::a1), a_u32(ctx, reg::a2));
    set_reg(ctx, reg::v0, a_u32(ctx, reg::a0));
}

extern "C" void model_lookup_8005BE3C(uint8_t* rdram, GameContext* ctx) {
    corvane_model_name_alias_hook(rdram, ctx);
    const uint32_t name = a_u32(ctx, reg::a0);
    int32_t first = int8_t(a_u32(ctx, reg::a1));
    int32_t last = int8_t(a_u32(ctx, reg::a2));

    GameStackFrame frame(ctx, 0x30);
    const uint32_t key = frame.address(0x18);
    if (name != 0 && game_byte(rdram, name) != 0) {
        copy_bounded(rdram, key, name, 16);   // a 16-character name stays without its terminator
    } else {
        for (uint32_t k = 0; k < mn::default_name_bytes; ++k) {
            game_byte(rdram, key + k) = game_byte(rdram, mn::default_model_name + k);
        }
    }
    const int32_t banks = game_byte(rdram, mn::bank_count);
    if (first < 0) {
        first = 0;
    }
    if (last < 0 || last >= banks) {
        last = banks - 1;
    }
    uint32_t id = 0xFFFF'FFFFu;
    for (int32_t b = first; b <= last; ++b) {
        const uint32_t entries = game_word(rdram, mn::banks + 8 * uint32_t(b));
        const uint32_t count = game_word(rdram, mn::banks + 8 * uint32_t(b) + 4);
        uint32_t hit = main_a::sorted_search(rdram, ctx, key, entries, count, mn::entry_size, mn::name_compare_routine);
        if (hit != 0) {
            id = uint32_t(b) << 10 | (hit - entries) / mn::entry_size;
            break;
        }
    }
    set_reg(ctx, reg::v0, id);
}
