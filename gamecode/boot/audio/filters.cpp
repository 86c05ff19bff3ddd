// The filter header and the three filters that only route and store: main bus, aux bus and the
// output save filter. Each pull first pulls its sources, then appends its own commands.
#include "boot/audio/audio_common.hpp"

using namespace gamecode;
using namespace gamecode::audio;

namespace {

constexpr int32_t type_output_save = 3;
constexpr int32_t type_aux_bus = 6;
constexpr int32_t type_main_bus = 7;

void init_filter(uint8_t* rdram, GameContext* ctx, uint32_t record, uint32_t pull, uint32_t parameter, int32_t type) {
    set_args(ctx, record, pull, parameter, uint32_t(type));
    filter_init_80017B90(rdram, ctx);
}

void init_bus(uint8_t* rdram, GameContext* ctx, uint32_t pull, uint32_t parameter, int32_t type) {
    uint32_t record = a_u32(ctx, reg::a0);
    uint32_t sources = a_u32(ctx, reg::a1);
    uint32_t capacity = a_u32(ctx, reg::a2);
    init_filter(rdram, ctx, record, pull, parameter, type);
    game_word(rdram, record + bus::count) = 0;
    game_word(rdram, record + bus::capacity) = capacity;
    game_word(rdram, record + bus::sources) = sources;
}

// Parameter 2 appends a source; the capacity is not checked (the synthesizer adds exactly as
// many sources as it allocated slots for).
void bus_parameter(uint8_t* rdram, GameContext* ctx) {
    uint32_t record = a_u32(ctx, reg::a0);
    if (a_s32(ctx, reg::a1) == filter_param::add_source) {
        uint32_t count = game_word(rdram, record + bus::count);
        game_word(rdram, game_word(rdram, record + bus::sources) + 4 * count) = a_u32(ctx, reg::a2);
        game_word(rdram, record + bus::count) = count + 1;
    }
    set_reg(ctx, reg::v0, 0);
}

// Both buses clear their pair of outputs, then pull every source in array order (the count is
// read again before each source); the main bus mixes the aux outputs in after each one.
void bus_pull(uint8_t* rdram, GameContext* ctx, uint32_t left, uint32_t right, bool mix_aux) {
    uint32_t record = a_u32(ctx, reg::a0);
    uint32_t out_offset = a_u32(ctx, reg::a1);
    int32_t n = a_s32(ctx, reg::a2);
    int32_t start_time = a_s32(ctx, reg::a3);
    uint32_t c = game_word(rdram, a_u32(ctx, reg::sp) + 16);
    uint32_t bytes = 2 * uint32_t(n);

    c = clear_command(rdram, c, left, bytes);
    c = clear_command(rdram, c, right, bytes);
    for (int32_t i = 0; i < game_s32(rdram, record + bus::count); ++i) {
        uint32_t source = game_word(rdram, game_word(rdram, record + bus::sources) + 4 * uint32_t(i));
        c = filter_pull(rdram, ctx, source, out_offset, n, start_time, c);
        if (mix_aux) {
            c = set_buffer_command(rdram, c, 0, 0, bytes);
            c = mix_command(rdram, c, 0x7FFF, dmem::aux_left, dmem::main_left);
            c = mix_command(rdram, c, 0x7FFF, dmem::aux_right, dmem::main_right);
        }
    }
    set_reg(ctx, reg::v0, c);
}

} // namespace

extern "C" void filter_init_80017B90(uint8_t* rdram, GameContext* ctx) {
    uint32_t record = a_u32(ctx, reg::a0);
    game_word(rdram, record + filter::source) = 0;
    game_word(rdram, record + filter::pull) = a_u32(ctx, reg::a1);
    game_word(rdram, record + filter::parameter) = a_u32(ctx, reg::a2);
    game_half(rdram, record + filter::input) = 0;
    game_half(rdram, record + filter::output) = 0;
    game_word(rdram, record + filter::type) = a_u32(ctx, reg::a3);
}

extern "C" void save_filter_init_80012B20(uint8_t* rdram, GameContext* ctx) {
    uint32_t record = a_u32(ctx, reg::a0);
    init_filter(rdram, ctx, record, handlers::save_pull, handlers::save_param, type_output_save);
    game_word(rdram, record + save_filter::output) = 0;
    game_word(rdram, record + save_filter::first_run) = 1;
}

extern "C" void save_filter_param_80015070(uint8_t* rdram, GameContext* ctx) {
    uint32_t record = a_u32(ctx, reg::a0);
    int32_t number = a_s32(ctx, reg::a1);
    if (number == filter_param::set_source) {
        game_word(rdram, record + filter::source) = a_u32(ctx, reg::a2);
    } else if (number == filter_param::set_output) {
        game_word(rdram, record + save_filter::output) = a_u32(ctx, reg::a2);
    }
    set_reg(ctx, reg::v0, 0);
}

extern "C" void save_filter_pull_800150A4(uint8_t* rdram, GameContext* ctx) {
    uint32_t record = a_u32(ctx, reg::a0);
    uint32_t out_offset = a_u32(ctx, reg::a1);
    int32_t n = a_s32(ctx, reg::a2);
    int32_t start_time = a_s32(ctx, reg::a3);
    uint32_t c = game_word(rdram, a_u32(ctx, reg::sp) + 16);

    c = filter_pull(rdram, ctx, game_word(rdram, record + filter::source), out_offset, n, start_time, c);
    uint32_t start = c;
    c = set_buffer_command(rdram, c, 0, 0, 2 * uint32_t(n));
    c = put_command(rdram, c, command::interleave << 24, (dmem::main_left << 16) | dmem::main_right);
    c = set_buffer_command(rdram, c, 0, 0, 4 * uint32_t(n));
    put_command(rdram, c, command::save << 24, game_word(rdram, record + save_filter::output));
    set_reg(ctx, reg::v0, start + 32);
}

extern "C" void main_bus_init_80012B64(uint8_t* rdram, GameContext* ctx) {
    init_bus(rdram, ctx, handlers::main_bus_pull, handlers::main_bus_param, type_main_bus);
}
extern "C" void main_bus_param_80013360(uint8_t* rdram, GameContext* ctx) { bus_parameter(rdram, ctx); }
extern "C" void main_bus_pull_80013390(uint8_t* rdram, GameContext* ctx) {
    bus_pull(rdram, ctx, dmem::main_left, dmem::main_right, true);
}

extern "C" void aux_bus_init_80012BB8(uint8_t* rdram, GameContext* ctx) {
    init_bus(rdram, ctx, handlers::aux_bus_pull, handlers::aux_bus_param, type_aux_bus);
}
extern "C" void aux_bus_param_80014F60(uint8_t* rdram, GameContext* ctx) { bus_parameter(rdram, ctx); }
extern "C" void aux_bus_pull_80014F90(uint8_t* rdram, GameContext* ctx) {
    bus_pull(rdram, ctx, dmem::aux_left, dmem::aux_right, false);
}
