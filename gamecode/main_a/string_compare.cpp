// String comparison over game memory, and the one-line instance field accessors.
#include "gamecode/main_a/string_compare.hpp"

#include "gamecode/game_calls.hpp"
#include "gamecode/main_a/instance_record.hpp"

using namespace gamecode;
using ozarur::game_byte;
using ozarur::game_half;
using ozarur::game_word;
namespace ir = gamecode::instance_record;

namespace {

// Bytes compared unsigned from the first on; the comparison stops where the first string ends,
// the bytes differ, or `limit` bytes have been compared. The result is the difference there.
int32_t compare(uint8_t* rdram, uint32_t a, uint32_t b, uint32_t limit) {
    for (uint32_t i = 0;; ++i) {
        int32_t x = game_byte(rdram, a + i), y = game_byte(rdram, b + i);
        if (x == 0 || x != y || i + 1 == limit) {
            return x - y;
        }
    }
}

int32_t instance_arg(const GameContext* ctx) { return int16_t(a_u32(ctx, reg::a0)); }

} // namespace

extern "C" void string_compare_80058B94(uint8_t* rdram, GameContext* ctx) {
    set_reg(ctx, reg::v0, uint32_t(compare(rdram, a_u32(ctx, reg::a0), a_u32(ctx, reg::a1), 0)));
}

extern "C" void string_compare_call_80058BD8(uint8_t* rdram, GameContext* ctx) { string_compare_80058B94(rdram, ctx); }

extern "C" void string_compare_n_80058BF8(uint8_t* rdram, GameContext* ctx) {
    uint32_t limit = a_u32(ctx, reg::a2);
    set_reg(ctx, reg::v0, limit == 0 ? 0 : uint32_t(compare(rdram, a_u32(ctx, reg::a0), a_u32(ctx, reg::a1), limit)));
}

extern "C" void name_compare_80058C6C(uint8_t* rdram, GameContext* ctx) {
    if (a_u32(ctx, reg::a0) == 0 || a_u32(ctx, reg::a1) == 0) {
        set_reg(ctx, reg::v0, uint32_t(-1));
        return;
    }
    set_reg(ctx, reg::a2, 15);
    string_compare_n_80058BF8(rdram, ctx);
}

extern "C" void record_name_compare_80058CA0(uint8_t* rdram, GameContext* ctx) {
    set_args(ctx, a_u32(ctx, reg::a0) + 4, a_u32(ctx, reg::a1) + 4);
    string_compare_80058B94(rdram, ctx);
}

extern "C" void instance_flags_set_800543D0(uint8_t* rdram, GameContext* ctx) {
    game_word(rdram, ir::address(instance_arg(ctx)) + ir::flags) = a_u32(ctx, reg::a1);
}

extern "C" void instance_flags_get_800543EC(uint8_t* rdram, GameContext* ctx) {
    set_reg(ctx, reg::v0, game_word(rdram, ir::address(instance_arg(ctx)) + ir::flags));
}

namespace {

// A link of the instance, -1 for a negative index (whose record is never read).
void link_get(uint8_t* rdram, GameContext* ctx, uint32_t field) {
    int32_t index = instance_arg(ctx);
    int32_t link = index < 0 ? -1 : int16_t(game_half(rdram, ir::address(index) + field));
    set_reg(ctx, reg::v0, uint32_t(link));
}

} // namespace

extern "C" void instance_first_child_get_80058CF0(uint8_t* rdram, GameContext* ctx) { link_get(rdram, ctx, ir::first_child); }
extern "C" void instance_next_sibling_get_80058CC4(uint8_t* rdram, GameContext* ctx) { link_get(rdram, ctx, ir::next_sibling); }
