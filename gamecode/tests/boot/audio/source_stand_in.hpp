#pragma once
// A filter that stands in for a source in the pull tests: it logs every pull and parameter it
// receives, writes one marker command (0xFF, sample count; its own address), and can move the
// caller's output offset forward as a misaligned load does.
#include <vector>

#include "audio_fixture.hpp"

namespace gamecode::audio::testing {

struct StandInLog {
    std::vector<int32_t> pulls;                        // sample counts asked for
    std::vector<std::pair<int32_t, uint32_t>> params;  // number, value
    int32_t advance = 0;                               // bytes the output offset moves up
};
inline StandInLog stand_in_log;

inline void stand_in_pull(uint8_t* rdram, GameContext* ctx) {
    uint32_t c = ozarur::game_word(rdram, a_u32(ctx, reg::sp) + 16);
    stand_in_log.pulls.push_back(a_s32(ctx, reg::a2));
    uint32_t offset = a_u32(ctx, reg::a1);
    ozarur::game_half(rdram, offset) = uint16_t(ozarur::game_half(rdram, offset) + stand_in_log.advance);
    ozarur::game_word(rdram, c) = 0xFF000000 | (a_u32(ctx, reg::a2) & 0xFFFF);
    ozarur::game_word(rdram, c + 4) = a_u32(ctx, reg::a0);
    set_reg(ctx, reg::v0, c + 8);
}
inline void stand_in_param(uint8_t*, GameContext* ctx) {
    stand_in_log.params.emplace_back(a_s32(ctx, reg::a1), a_u32(ctx, reg::a2));
    set_reg(ctx, reg::v0, 0);
}
inline constexpr uint32_t stand_in_pull_address = 0x80400300;
inline constexpr uint32_t stand_in_param_address = 0x80400310;

// Registers the stand-in and initialises a filter header for it at `record`.
inline void make_stand_in(uint8_t* rdram, GameContext* ctx, uint32_t record) {
    zarnik::register_function_at_vram(stand_in_pull_address, stand_in_pull);
    zarnik::register_function_at_vram(stand_in_param_address, stand_in_param);
    stand_in_log = {};
    set_args(ctx, record, stand_in_pull_address, stand_in_param_address, 9);
    filter_init_80017B90(rdram, ctx);
}

using Command = std::pair<uint32_t, uint32_t>;
inline std::vector<Command> commands_between(uint8_t* rdram, uint32_t list, uint32_t end) {
    std::vector<Command> out;
    for (uint32_t c = list; c < end; c += 8) {
        out.emplace_back(ozarur::game_word(rdram, c), ozarur::game_word(rdram, c + 4));
    }
    return out;
}

} // namespace gamecode::audio::testing
