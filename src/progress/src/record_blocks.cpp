// Record blocks of the added tracks at 0x80E1EA00: the polygon lists of the probes and the
// records screen's enlarged object list.
#include <cstring>

#include "ozarur/game_memory.hpp"
#include "vessik/progress/collectible_hooks.hpp"
#include "vessik/progress/game_natives.hpp"
#include "vessik/progress/records.hpp"
#include "zarnik/game_heap.hpp"

using ozarur::game_word;
using ozarur::GameContext;
namespace reg = ozarur::reg;

namespace {

constexpr uint32_t record_blocks = 0x80E1EA00;
constexpr uint32_t record_block_size = 512;

// The records screen's object list, taken once from the heap (a game address, 0 until then).
uint32_t records_object_list = 0;

} // namespace

namespace vessik::progress {
void reset_game_natives() {
    records_object_list = 0;
    collectibles::forget_game_memory();
    records_forget_game_memory();
}
} // namespace vessik::progress

extern "C" {

uint32_t records_slot_address(int32_t block) { return record_blocks + record_block_size * uint32_t(block); }

void records_redirect_slot(uint8_t*, GameContext* context, int64_t* slot, int32_t offset, int32_t block) {
    if (uint32_t(*slot) == uint32_t(context->gpr[reg::sp]) + uint32_t(offset)) {
        *slot = int64_t(int32_t(records_slot_address(block)));
    }
}

void records_redirect_slot_ground_probe(uint8_t* rdram, GameContext* context, int64_t* slot) {
    records_redirect_slot(rdram, context, slot, 148, 0);
}
void records_redirect_slot_wheel_probe(uint8_t* rdram, GameContext* context, int64_t* slot) {
    records_redirect_slot(rdram, context, slot, 164, 1);
}
void records_redirect_slot_body_point(uint8_t* rdram, GameContext* context, int64_t* slot) {
    records_redirect_slot(rdram, context, slot, 244, 2);
}
void records_redirect_slot_camera_list(uint8_t* rdram, GameContext* context) {
    records_redirect_slot(rdram, context, &context->gpr[reg::a1], 264, 3);
}
void records_redirect_slot_camera_entry(uint8_t* rdram, GameContext* context) {
    records_redirect_slot(rdram, context, &context->gpr[reg::s5], 264, 3);
}

void records_object_list_extend(uint8_t* rdram, GameContext* context) {
    constexpr uint32_t game_list = 0x803C89C0;
    constexpr uint32_t descriptor_size = 40;
    constexpr uint32_t game_descriptors = 40;
    if (records_object_list == 0) {
        records_object_list = zarnik::game_heap_alloc_address(rdram, descriptor_size * (game_descriptors + 1));
        if (records_object_list == 0) {
            return;
        }
        for (uint32_t i = 0; i < descriptor_size * game_descriptors; i += 4) {
            game_word(rdram, records_object_list + i) = game_word(rdram, game_list + i);
        }
        uint32_t added = records_object_list + descriptor_size * game_descriptors;
        for (uint32_t i = 0; i < descriptor_size; i += 4) {
            game_word(rdram, added + i) = game_word(rdram, 0x803C8EB0 + i);
        }
        game_word(rdram, added + 4) += 0x100000;
        game_word(rdram, added + 36) = 16;
    }
    ozarur::set_gpr32(*context, reg::a2, records_object_list);
}

} // extern "C"
