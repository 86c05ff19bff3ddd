// Zone and node records: the game keeps them in a 40-record area at 0x800D8FC0, too small for
// added tracks, so every routine that takes that base is given one block of 130 records.
#include <cstring>

#include "natives_state.hpp"
#include "zarnik/game_heap.hpp"

using ozarur::GameContext;
namespace reg = ozarur::reg;

namespace vessik::race {
namespace {

constexpr uint32_t zone_records = 130;
constexpr uint32_t zone_record_size = 52;

// Puts the block into register `r`, taking and zeroing it on first use. Without a heap the
// register keeps the game's own base.
void use_zone_block(uint8_t* rdram, GameContext* context, int r) {
    NativesState& state = natives_state();
    if (state.zone_block == 0) {
        state.zone_block = zarnik::game_heap_alloc_address(rdram, zone_records * zone_record_size);
        if (state.zone_block == 0) {
            return;
        }
        std::memset(ozarur::game_pointer(rdram, state.zone_block), 0, zone_records * zone_record_size);
    }
    set_reg(context, r, state.zone_block);
}

} // namespace
} // namespace vessik::race

extern "C" {

void node_array_hook(uint8_t* rdram, GameContext* context) { vessik::race::use_zone_block(rdram, context, reg::t8); }
void zone_buffer_reset_hook(uint8_t* rdram, GameContext* context) { vessik::race::use_zone_block(rdram, context, reg::a2); }
void zone_buffer_triggers_hook(uint8_t* rdram, GameContext* context) { vessik::race::use_zone_block(rdram, context, reg::s6); }
void object_cell_table_hook(uint8_t* rdram, GameContext* context) { vessik::race::use_zone_block(rdram, context, reg::s3); }

} // extern "C"
