// A race car's visual state: the body, body parts, paired parts and rims chosen from its car id
// and state bits, which instances are shown, and the release of its car part entries.
#include "gamecode/game_calls.hpp"
#include "gamecode/hook_natives.hpp"
#include "gamecode/main_a/instance_record.hpp"
#include "gamecode/main_b/car_record.hpp"
#include "gamecode/main_c/car_build_records.hpp"
#include "gamecode/main_c/car_models.hpp"
#include "ozarur/replacements.hpp"

using namespace gamecode;
using namespace gamecode::car_models;
using ozarur::game_byte;
using ozarur::game_half;
using ozarur::game_word;
namespace cm = gamecode::car_model_record;
namespace ir = gamecode::instance_record;

namespace {

constexpr uint32_t stopped_thread = 0x800D'1FB0u;
constexpr uint32_t keep_mode_bytes = 0x800D'401Cu;
constexpr uint32_t group_masks = 0x800C'E188u, group_shifts = 0x800C'E180u;
constexpr uint32_t body_model_22 = 0x8010'D1EAu, effect_model_full = 0x8010'D1ECu;
constexpr uint32_t object_state = 0xE4, object_root = 0xF0, object_parts = 0x108, object_detail = 0x348;
constexpr uint32_t part_entry_size = 28, part_entry_count = 18;
constexpr uint32_t body_model_routine = 0x8005'B900u;
constexpr uint32_t lod_image_set_routine = 0x8005'A4C0u;
constexpr uint32_t hide_routine = 0x8005'8D1Cu, show_routine = 0x8005'8ED4u;

int32_t instance_at(uint8_t* rdram, uint32_t car, uint32_t offset) { return s16_at(rdram, cm::address(car) + offset + 2); }
void set_model(uint8_t* rdram, int32_t instance, int32_t model) {
    if (instance >= 0) {
        game_half(rdram, ir::address(instance) + ir::model) = uint16_t(model);
    }
}
void views(uint8_t* rdram, GameContext* ctx, uint32_t routine, int32_t instance, uint32_t mode) {
    GameStackFrame frame(ctx, 0x18);
    set_args(ctx, uint32_t(instance), mode, 3);
    call_by_address(rdram, ctx, routine);
}

// Rewrites both copies of the car's state bits while the thread that reads them is stopped.
template <class Change>
void with_thread_stopped(uint8_t* rdram, GameContext* ctx, uint32_t car, Change change) {
    set_args(ctx, stopped_thread);
    ozarur::stop_thread_hook(rdram, ctx);
    for (uint32_t word : {car_record::address(car) + car_record::status_flags, car_object(car) + object_state}) {
        game_word(rdram, word) = change(game_word(rdram, word));
    }
    set_args(ctx, stopped_thread);
    ozarur::start_thread_if_stopped(rdram, ctx);
}

} // namespace

extern "C" void car_visual_state_set_80087290(uint8_t* rdram, GameContext* ctx) {
    const uint32_t car = uint32_t(int16_t(a_u32(ctx, reg::a0)));
    const uint32_t id = a_u32(ctx, reg::a1) & 0xFF;
    const bool full = (a_u32(ctx, reg::a2) & 0xFF) != 0;
    const uint32_t object = car_object(car), race = car_record::address(car);
    GameStackFrame frame(ctx, 0x48);
    game_word(rdram, frame.address(0x3C)) = race;   // read by the race rules' rim hook

    if (full && id != 22 && (game_word(rdram, object + object_state) & 0x10) != 0) {
        uint32_t mask = 0x3FFFEF;
        if (game_byte(rdram, car_choice_record::address(car) + car_choice_record::mode) == car_choice_record::alternative_rim_mode) {
            const uint32_t keep = game_byte(rdram, keep_mode_bytes + car);
            mask = keep == 2 ? 0x3FFF9F : keep != 0 ? 0x3FFFFF : 0x3FFFEF;
        }
        with_thread_stopped(rdram, ctx, car, [mask](uint32_t v) { return v & mask; });
    }
    if (id == 20) {
        for (uint32_t word : {race + car_record::status_flags, object + object_state}) {
            game_word(rdram, word) |= 0x200000;
        }
    }
    const uint32_t state = full ? game_word(rdram, object + object_state) : 0;

    const int32_t root = instance_at(rdram, car, cm::root);
    set_args(ctx, car, id);
    call_by_address(rdram, ctx, body_model_routine);
    set_model(rdram, root, int16_t(v0_u32(ctx)));
    game_word(rdram, object + object_root) = uint32_t(root);
    if (full) {
        set_model(rdram, instance_at(rdram, car, cm::effect), s16_at(rdram, effect_model_full));
    }
    auto part = [&](uint32_t i) { return s16_at(rdram, part_models + part_row_size * car + 2 * i); };
    set_model(rdram, instance_at(rdram, car, cm::upper_parts), part(31));
    set_model(rdram, instance_at(rdram, car, cm::upper_parts + 4), part(33));
    for (uint32_t w = 0; w < cm::wheel_count; ++w) {
        set_model(rdram, instance_at(rdram, car, cm::wheels + 4 * w), s16_at(rdram, cm::wheel_model));
    }

    const uint32_t row = game_byte(rdram, race + car_record::driver_type) == 2 ? car + 1 : 0;
    set_reg(ctx, reg::t9, uint32_t(s8_at(rdram, rim_indices + ids_per_row * row + id)));
    rim_choice_hook_b(rdram, ctx);
    {
        GameStackFrame call(ctx, 0x18);
        set_args(ctx, uint32_t(instance_at(rdram, car, cm::wheels)), game_word(rdram, rim_textures + 4 * a_u32(ctx, reg::t9)),
                 uint32_t(-1));
        call_by_address(rdram, ctx, lod_image_set_routine);
    }

    for (uint32_t g = 0; g < 5; ++g) {
        const uint32_t v = (state & game_word(rdram, group_masks + 4 * g)) >> (game_byte(rdram, group_shifts + g) & 31);
        set_model(rdram, instance_at(rdram, car, 0x28 + 4 * g), part(2 * g + 1 + v));
        set_model(rdram, instance_at(rdram, car, 0x3C + 4 * g), part(2 * g + 11 + v));
        set_model(rdram, instance_at(rdram, car, 0x50 + 4 * g), part(2 * g + 21 + v));
    }

    views(rdram, ctx, show_routine, root, 1);
    const int32_t detail = s8_at(rdram, object + object_detail);
    auto hide = [&](uint32_t offset) { views(rdram, ctx, hide_routine, instance_at(rdram, car, offset), 1); };
    if (detail != 1) {
        for (uint32_t k = 0; k < cm::upper_part_count; ++k) hide(cm::upper_parts + 4 * k);
    }
    if (full) {
        for (uint32_t offset : {cm::effect, cm::extra_parts, cm::extra_parts + 4, cm::extra_parts + 8}) hide(offset);
        if (id == 22 || detail < 2) {
            for (uint32_t w = 0; w < cm::wheel_count; ++w) hide(cm::wheels + 4 * w);
            for (uint32_t k = 0; k < cm::odd_part_count; ++k) hide(cm::odd_parts + 4 * k);
        }
        if (id == 22) {
            for (uint32_t k = 0; k < cm::upper_part_count; ++k) hide(cm::upper_parts + 4 * k);
            with_thread_stopped(rdram, ctx, car, [](uint32_t v) { return v | 0x10; });
        }
    }
}

extern "C" void car_parts_release_8008718C(uint8_t* rdram, GameContext* ctx) {
    const uint32_t car = uint32_t(int16_t(a_u32(ctx, reg::a0)));
    const uint32_t object = car_object(car);
    const int32_t root = int32_t(game_word(rdram, object + object_root));
    if (root < 0) {
        return;
    }
    GameStackFrame frame(ctx, 0x20);
    views(rdram, ctx, hide_routine, root, 2);
    for (uint32_t j = 0; j < part_entry_count; ++j) {
        const uint32_t entry = object + object_parts + part_entry_size * j;
        const uint32_t callback = game_word(rdram, entry + 0x18);
        if (callback != 0) {
            set_args(ctx, entry, 0);
            call_by_address(rdram, ctx, callback);
        } else if (int32_t(game_word(rdram, entry + 0x08)) >= 0) {
            views(rdram, ctx, hide_routine, int32_t(game_word(rdram, entry + 0x08)), 1);
            game_word(rdram, entry + 0x08) = uint32_t(-1);
        }
    }
}
