// The track's texture animations: palette tricks that make lights blink, chase and cycle like
// traffic lights, and texture scrolling for water, signs and belts, each run when its countdown
// of video retraces runs out.
#include "gamecode/main_c/race_setup.hpp"
#include "main_b/race_calls.hpp"

using namespace gamecode;
using namespace gamecode::main_b;

namespace {

constexpr uint32_t track_lists = 0x800C'5D2Cu;
constexpr uint32_t track_number = 0x8010'C3F0u;
constexpr uint32_t frame_retraces = 0x8002'301Cu;
constexpr uint32_t model_bank_count = 0x800D'5788u;
constexpr uint32_t paint_work_area = 0x8010'C06Cu;
constexpr uint32_t texture_banks = 0x8011'9220u;

constexpr uint32_t packed_object_setup_routine = 0x8006'12F0u;
constexpr uint32_t object_spawn_routine = 0x8006'01F8u;
constexpr uint32_t memory_copy_routine = 0x8000'7610u;

// Animation record fields.
constexpr uint32_t record_size = 20;
constexpr uint32_t r_name = 0x00, r_first = 0x04, r_last = 0x06, r_step = 0x08, r_kind = 0x09, r_reload = 0x0A;
constexpr uint32_t r_countdown = 0x0C, r_target = 0x10;

constexpr uint32_t set_tile_size = 0xF2, end_display_list = 0xDF;
constexpr int32_t first_scroll_kind = 9, last_kind = 10;

uint32_t track_list(uint8_t* rdram) { return game_word(rdram, track_lists + 4 * game_byte(rdram, track_number)); }

uint32_t texture_record(uint8_t* rdram, uint32_t handle) {
    return game_word(rdram, texture_banks + 8 * (handle >> 10)) + 32 * (handle & 0x3FF);
}

class Palette {
public:
    Palette(uint8_t* rdram, uint32_t base) : rdram_(rdram), base_(base) {}
    uint16_t& operator[](int32_t i) const { return game_half(rdram_, base_ + 2 * uint32_t(i)); }

private:
    uint8_t* rdram_;
    uint32_t base_;
};

void traffic_light(uint8_t* rdram, uint32_t record, const Palette& p, int32_t a, uint16_t red, uint16_t amber,
                   uint16_t green, uint8_t next_kind, uint16_t countdown) {
    p[a] = red;
    p[a + 1] = amber;
    p[a + 2] = green;
    game_byte(rdram, record + r_kind) = next_kind;
    game_half(rdram, record + r_countdown) = countdown;
}

void animate(uint8_t* rdram, GameContext* ctx, uint32_t record, uint32_t kind) {
    const Palette p(rdram, game_word(rdram, record + r_target));
    const int32_t a = s16_at(rdram, record + r_first), b = s16_at(rdram, record + r_last);
    const int32_t c = s8_at(rdram, record + r_step);
    auto set_step = [&](int32_t value) { game_byte(rdram, record + r_step) = uint8_t(value); };
    switch (kind) {
    case 0: {
        const uint16_t top = p[b];
        for (int32_t j = b; j > a; --j) p[j] = p[j - 1];
        p[a] = top;
        break;
    }
    case 1: {
        const uint16_t bottom = p[a];
        for (int32_t j = a; j < b; ++j) p[j] = p[j + 1];
        p[b] = bottom;
        break;
    }
    case 2: {
        const int32_t n = b - a + 1 + c;
        for (int32_t j = a; j <= b; ++j) std::swap(p[j], p[j + n]);
        break;
    }
    case 3: {
        const int32_t n = b - a + 1 + c;
        for (int32_t j = a; j <= b; ++j) {
            const uint16_t first = p[j];
            p[j] = p[j + n];
            p[j + n] = p[j + 2 * n];
            p[j + 2 * n] = first;
        }
        break;
    }
    case 4: traffic_light(rdram, record, p, a, 0xF801, 0x2941, 0x0141, 6, 580); break;
    case 5: traffic_light(rdram, record, p, a, 0x2801, 0xFFC1, 0x0141, 4, 80); break;
    case 6: traffic_light(rdram, record, p, a, 0x2801, 0x2941, 0x07C1, 5, 500); break;
    case 7:
        if (c < 10) {
            p[c] = 0xF001;
        } else if (uint8_t(c) >= 21) {
            for (int32_t j = 0; j < 10; ++j) p[j] = 0x3085;
            set_step(-1);
        }
        set_step(s8_at(rdram, record + r_step) + 1);
        break;
    case 8:
        if (c == 0) {
            p[7] = 0xCE73;
        } else if (c > 0 && c < 8) {
            p[c - 1] = 0xF141;
            p[c + 7] = 0xCE73;
        } else if (uint8_t(c) >= 23) {
            for (int32_t j = 0; j < 7; ++j) p[j] = 0x3001;
            for (int32_t j = 7; j < 15; ++j) p[j] = 0x1085;
            set_step(-1);
        }
        set_step(s8_at(rdram, record + r_step) + 1);
        break;
    default: {   // 9 and 10: scroll s or t by the speed within the period
        int32_t position = a + c;
        if (position < 0) {
            position += b;
        } else if (position >= b) {
            position -= b;
        }
        game_half(rdram, record + r_first) = uint16_t(position);
        GameStackFrame frame(ctx, 0x20);
        frame.set_stack_arg(rdram, 4, 0xFFFF'FFFFu);
        const uint32_t s = kind == 9 ? uint32_t(position) : 0xFFFF'FFFFu;
        const uint32_t t = kind == 9 ? 0xFFFF'FFFFu : uint32_t(position);
        set_args(ctx, game_word(rdram, record + r_target), s, t, 0xFFFF'FFFFu);
        display_list_tile_scroll_8008A804(rdram, ctx);
        break;
    }
    }
}

// A new origin for one set-tile-size field: halved along with the width seen first while a
// command's extent is smaller (the mip levels of one texture).
int32_t scaled_origin(int32_t& origin, int32_t& seen, int32_t extent) {
    if (seen < 0) {
        seen = extent;
    } else {
        while (extent < seen) {
            seen >>= 1;
            origin >>= 1;
        }
    }
    return origin;
}

} // namespace

extern "C" void display_list_tile_scroll_8008A804(uint8_t* rdram, GameContext* ctx) {
    int32_t s = a_s32(ctx, reg::a1), t = a_s32(ctx, reg::a2);
    const int32_t s_extent = a_s32(ctx, reg::a3);
    const int32_t t_extent = int32_t(game_word(rdram, a_u32(ctx, reg::sp) + 16));
    int32_t seen_s = -1, seen_t = -1;
    for (uint32_t command = a_u32(ctx, reg::a0);; command += 8) {
        uint32_t& w0 = game_word(rdram, command);
        uint32_t& w1 = game_word(rdram, command + 4);
        const uint32_t op = w0 >> 24;
        if (op == end_display_list) {
            return;
        }
        if (op != set_tile_size) {
            continue;
        }
        if (s >= 0) {
            const int32_t origin = scaled_origin(s, seen_s, int32_t((w1 >> 12) & 0xFFF) + 4);
            w0 = (w0 & ~0x00FF'F000u) | (uint32_t(origin) << 12);
        }
        if (t >= 0) {
            const int32_t origin = scaled_origin(t, seen_t, int32_t(w1 & 0xFFF) + 4);
            w0 = (w0 & ~0xFFFu) | uint32_t(origin);
        }
        if (s_extent >= 0) w1 = (w1 & ~0x00FF'F000u) | (uint32_t(s_extent) << 12);
        if (t_extent >= 0) w1 = (w1 & ~0xFFFu) | uint32_t(t_extent);
    }
}

extern "C" void track_prop_anim_update_8008A9C8(uint8_t* rdram, GameContext* ctx) {
    const uint32_t list = track_list(rdram);
    if (list == 0) {
        return;
    }
    for (uint32_t record = list; game_word(rdram, record + r_name) != 0; record += record_size) {
        const int32_t left = s16_at(rdram, record + r_countdown) - int32_t(game_word(rdram, frame_retraces));
        game_half(rdram, record + r_countdown) = uint16_t(left);
        if (left > 0) {
            continue;
        }
        game_half(rdram, record + r_countdown) = uint16_t(s8_at(rdram, record + r_reload));
        const uint32_t kind = game_byte(rdram, record + r_kind);
        if (kind > uint32_t(last_kind)) {
            continue;
        }
        animate(rdram, ctx, record, kind);
    }
}

extern "C" void track_anim_setup_8008AF48(uint8_t* rdram, GameContext* ctx) {
    const uint32_t list = track_list(rdram);
    if (list == 0) {
        return;
    }
    GameStackFrame frame(ctx, 0x28);
    for (uint32_t record = list; game_word(rdram, record + r_name) != 0; record += record_size) {
        const int32_t last_bank = int8_t(uint8_t(game_byte(rdram, model_bank_count) - 1));
        const bool palette = s8_at(rdram, record + r_kind) < first_scroll_kind;
        frame.set_stack_arg(rdram, 4, 1);
        set_args(ctx, game_word(rdram, record + r_name), frame.address(0x20), 0, uint32_t(last_bank));
        call_by_address(rdram, ctx, palette ? packed_object_setup_routine : object_spawn_routine);
        const uint32_t made = v0_u32(ctx);
        if (made != 0) {
            game_word(rdram, record + r_target) = game_word(rdram, made + (palette ? 0x14 : 0x18));
        }
    }
}

extern "C" void texture_pixels_copy_8008B02C(uint8_t* rdram, GameContext* ctx) {
    const int32_t handle = a_s32(ctx, reg::a0);
    uint32_t source = a_u32(ctx, reg::a1), destination = a_u32(ctx, reg::a2);
    if (game_word(rdram, paint_work_area) == 0 || handle < 0) {
        return;
    }
    const uint32_t r = texture_record(rdram, uint32_t(handle));
    if (game_byte(rdram, r + 0x14) != 1 || game_byte(rdram, r + 0x15) != 2) {
        return;
    }
    const uint32_t texels = game_word(rdram, r + 0x18);
    if (source == 0) source = texels;
    if (destination == 0) destination = texels;
    GameStackFrame frame(ctx, 0x18);
    set_args(ctx, destination, source, uint32_t(game_half(rdram, r + 0x10)) * game_half(rdram, r + 0x12));
    call_by_address(rdram, ctx, memory_copy_routine);
}
