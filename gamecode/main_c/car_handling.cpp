// A race car's physical values from the per-car tables of its car id: mass and weight, the
// handling of its car type, the four wheels' geometry, tyre curves and grip, and the values that
// follow from its class. Computer cars read row 0 of the nine-row tables, a player's car its own
// row (car number + 1).
#include <cmath>

#include "gamecode/hook_natives.hpp"
#include "gamecode/main_b/car_record.hpp"
#include "gamecode/main_c/race_setup.hpp"
#include "main_b/race_calls.hpp"

using namespace gamecode;
using namespace gamecode::main_b;

namespace {

constexpr uint32_t tables = 0x8020'0000u;
constexpr uint32_t ids_per_row = 121;

// Car tables by their offset from `tables`.
constexpr uint32_t class_base_a = 0x0000, class_base_b = 0x01E8, car_type = 0x05B8, grip_factor = 0x0638;
constexpr uint32_t base_weight = 0x0820, collision_base = 0x0A08, crash_base = 0x0BF0, weight_setting = 0x0DD8;
constexpr uint32_t curve_choice = 0x4538, drive_split = 0x4980, yaw_setting = 0x4DC8, car_class = 0x5210;
constexpr uint32_t rim_choice = 0x5658;

constexpr uint32_t car_type_blocks = 0x8021'9200u;
constexpr uint32_t wheel_geometry = 0x8021'A000u;
constexpr uint32_t curve_table = 0x800C'0CC0u;
constexpr uint32_t class_offsets_a = 0x800C'0DF0u, class_offsets_b = 0x800C'0E1Cu;
constexpr uint32_t gravity = 0x8011'0018u;
constexpr uint32_t mass_cheat = 0x8010'C179u;
constexpr uint32_t mass_scale = 0x800C'0FE0u;
constexpr uint32_t steer_scale = 0x800C'FBB8u, curve_s = 0x800C'FBBCu, curve_s2 = 0x800C'FBC0u;
constexpr uint32_t curve_s3 = 0x800C'FBC4u, curve_end = 0x800C'FBC8u, setting_weight = 0x800C'FBCCu;
constexpr uint32_t cheat_weight_divisor = 0x800C'FBD0u, crash_setting_factor = 0x800C'FBD4u;
constexpr uint32_t boost_curve = 0x800C'AB4Cu;

// Race car record fields of this set-up (the rest by their shared names).
constexpr uint32_t driver_kind = 0x7E8, car_number = 0x7E0, car_id = 0x7EA, forward_speed = 0x03C;
constexpr uint32_t mass_value = 0x5B0, weight = 0x5AC, collision_value = 0x5B4, crash_value = 0x644;
constexpr uint32_t wheelbase = 0x5B8, body_radius = 0x658, mount_points = 0x0E8, grip = 0x3C0;
constexpr uint32_t handling = 0x3A4, reset_scale = 0x624;

// Car type data block.
constexpr uint32_t d_handling_a = 0x50, d_handling_b = 0x54, d_wheel_params = 0x68;
constexpr uint32_t d_rear_position = 0x6C, d_front_position = 0x9C, d_rear_axle = 0x84;

uint32_t table(uint32_t offset, uint32_t entry_size, int32_t row, uint32_t id) {
    return tables + offset + entry_size * (ids_per_row * uint32_t(row) + id);
}
float table_f32(uint8_t* rdram, uint32_t offset, int32_t row, uint32_t id) { return f32(rdram, table(offset, 4, row, id)); }
int32_t table_s8(uint8_t* rdram, uint32_t offset, int32_t row, uint32_t id) { return s8_at(rdram, table(offset, 1, row, id)); }

float row_difference(uint8_t* rdram, int32_t row, uint32_t id) {
    return table_f32(rdram, weight_setting, row, id) - table_f32(rdram, weight_setting, 0, id);
}

float nonnegative(float v) { return v >= 0.0f ? v : 0.0f; }

float class_getter(uint8_t* rdram, GameContext* ctx, GameFunction* getter, int32_t row, uint32_t id) {
    set_args(ctx, uint32_t(row), id);
    getter(rdram, ctx);
    return freg(ctx, 0);
}

} // namespace

extern "C" void wheel_params_copy_8008D950(uint8_t* rdram, GameContext* ctx) {
    copy_words(rdram, a_u32(ctx, reg::a1), a_u32(ctx, reg::a0), 6);
}

extern "C" void car_class_value_a_get_8008D984(uint8_t* rdram, GameContext* ctx) {
    const int32_t row = a_s32(ctx, reg::a0);
    const uint32_t id = a_u32(ctx, reg::a1);
    const int32_t k = table_s8(rdram, car_class, row, id);
    set_freg(ctx, 4, f32(rdram, class_offsets_a + 4 * uint32_t(k)));
    set_reg(ctx, reg::t9, uint32_t(k));
    class_offset_a_hook(rdram, ctx);
    set_freg(ctx, 0, nonnegative(table_f32(rdram, class_base_a, 0, id) + freg(ctx, 4)));
}

extern "C" void car_class_value_b_get_8008D9EC(uint8_t* rdram, GameContext* ctx) {
    const int32_t row = a_s32(ctx, reg::a0);
    const uint32_t id = a_u32(ctx, reg::a1);
    const int32_t k = table_s8(rdram, car_class, row, id);
    const int32_t n = table_s8(rdram, yaw_setting, row, id) - table_s8(rdram, yaw_setting, 0, id);
    set_freg(ctx, 8, f32(rdram, class_offsets_b + 4 * uint32_t(k)));
    set_reg(ctx, reg::t7, uint32_t(k));
    class_offset_b_hook(rdram, ctx);
    set_freg(ctx, 0, nonnegative(float(10 * n) + table_f32(rdram, class_base_b, 0, id) + freg(ctx, 8)));
}

extern "C" void car_class_factor_get_8008DAA0(uint8_t* rdram, GameContext* ctx) {
    const int32_t k = table_s8(rdram, car_class, a_s32(ctx, reg::a0), a_u32(ctx, reg::a1));
    set_reg(ctx, reg::v0, uint32_t(k));
    if (class_factor_hook(rdram, ctx) != 0) {
        return;
    }
    set_freg(ctx, 0, k == 9 ? 0.5f : k == 10 ? 0.75f : 0.0f);
}

extern "C" void car_mass_get_8008DB04(uint8_t* rdram, GameContext* ctx) {
    const int32_t row = a_s32(ctx, reg::a0);
    const uint32_t id = a_u32(ctx, reg::a1);
    const int32_t cheat = s8_at(rdram, mass_cheat);
    const float delta = row_difference(rdram, row, id);
    const float sum = table_f32(rdram, base_weight, 0, id) + f32(rdram, setting_weight) * delta +
                      float(cheat * 1000) / f32(rdram, cheat_weight_divisor);
    set_freg(ctx, 0, f32(rdram, mass_scale) * sum);
}

extern "C" void wheel_tire_curve_set_8008D84C(uint8_t* rdram, GameContext* ctx) {
    const uint32_t car = a_u32(ctx, reg::a0), r = a_u32(ctx, reg::a1);
    const float position = bits_float(a_u32(ctx, reg::a2));
    const float p = f32(rdram, r + 0x10), q = f32(rdram, r + 0x0C);
    const float load = position * f32(rdram, car + weight) / f32(rdram, car + wheelbase) * 0.5f;
    game_float(rdram, r + 0x18) = load;
    const float u = q / load;
    game_float(rdram, r + 0x20) = u;
    game_float(rdram, r + 0x1C) = 3.0f * p * load / q;
    const float b = u * u / (3.0f * p);
    game_float(rdram, r + 0x24) = b;
    game_float(rdram, r + 0x2C) = 2.0f * b;
    const float c = u * u * u / (27.0f * (p * p));
    game_float(rdram, r + 0x28) = c;
    game_float(rdram, r + 0x30) = 3.0f * c;
    const float s = f32(rdram, curve_s) / p;
    game_float(rdram, r + 0x34) = s;
    game_float(rdram, r + 0x38) = f32(rdram, curve_s2) * (s * s);
    game_float(rdram, r + 0x3C) = f32(rdram, curve_s3) * (s * s * s);
    game_float(rdram, r + 0x40) = f32(rdram, curve_end);
    game_float(rdram, r + 0x44) = 0.0f;
}

extern "C" void car_handling_derived_set_8008D7E4(uint8_t* rdram, GameContext* ctx) {
    const uint32_t car = a_u32(ctx, reg::a0);
    const uint32_t d = game_word(rdram, car + car_record::car_data);
    const float a = f32(rdram, d + d_handling_a), b = f32(rdram, d + d_handling_b);
    game_float(rdram, car + handling) = f32(rdram, steer_scale) * (540.0f / a);
    const float second =
        a * b / (f32(rdram, car + weight) * (f32(rdram, d + d_front_position) / f32(rdram, car + wheelbase)));
    game_float(rdram, car + handling + 4) = second;
    game_float(rdram, car + handling + 8) = second * f32(rdram, car + reset_scale) / a;
}

extern "C" void car_handling_setup_8008DBA0(uint8_t* rdram, GameContext* ctx) {
    const uint32_t car = a_u32(ctx, reg::a0);
    SavedRegisters saved(ctx, reg::s1, reg::s2, reg::fp);
    GameStackFrame frame(ctx, 0x40);
    vessik::brimlow::setup_car_physics(rdram, ctx);

    const int32_t row = game_byte(rdram, car + driver_kind) == 2 ? s16_at(rdram, car + car_number) + 1 : 0;
    const uint32_t id = game_byte(rdram, car + car_id);
    const int32_t type = table_s8(rdram, car_type, 0, id);
    const uint32_t d = game_word(rdram, car_type_blocks + 4 * uint32_t(type));
    game_word(rdram, car + car_record::car_data) = d;

    const float mass = class_getter(rdram, ctx, car_mass_get_8008DB04, row, id);
    set_reg(ctx, reg::s1, uint32_t(row));
    set_reg(ctx, reg::s2, car);
    set_reg(ctx, reg::fp, d);
    car_type_data_copy_hook(rdram, ctx);
    game_float(rdram, car + mass_value) = mass;

    const float delta = row_difference(rdram, row, id);
    game_float(rdram, car + collision_value) = table_f32(rdram, collision_base, 0, id) + delta * 1000.0f;
    game_float(rdram, car + crash_value) = table_f32(rdram, crash_base, 0, id) + f32(rdram, crash_setting_factor) * delta;
    game_float(rdram, car + weight) = f32(rdram, gravity) * mass;
    pellix_car_weight_hook(rdram, ctx);

    const uint8_t split = uint8_t(table_s8(rdram, drive_split, row, id) & 1);
    game_byte(rdram, car + 0x59C) = split;
    game_byte(rdram, car + 0x59D) = split;
    game_word(rdram, car + car_record::boost_torque_curve) = boost_curve;
    game_word(rdram, car + car_record::torque_curve) =
        game_word(rdram, curve_table + 4 * uint32_t(table_s8(rdram, curve_choice, row, id)));

    set_reg(ctx, reg::t8, uint32_t(table_s8(rdram, rim_choice, row, id)));
    computer_car_rims_hook(rdram, ctx);
    game_byte(rdram, car + 0x59E) = uint8_t(ctx->gpr[reg::t8]);

    game_float(rdram, car + 0x5A8) = class_getter(rdram, ctx, car_class_factor_get_8008DAA0, row, id);
    game_float(rdram, car + 0x5A4) = class_getter(rdram, ctx, car_class_value_b_get_8008D9EC, row, id);
    game_float(rdram, car + 0x5A0) = class_getter(rdram, ctx, car_class_value_a_get_8008D984, row, id);
    game_float(rdram, car + wheelbase) = f32(rdram, d + d_rear_axle) - f32(rdram, d + d_front_position);

    const uint32_t g = wheel_geometry + 16 * id;
    const float a = f32(rdram, g), b = f32(rdram, g + 4), c = f32(rdram, g + 8), h = f32(rdram, g + 12);
    const Vec3 mounts[4] = {{c, h, a}, {-c, h, a}, {c, h, -b}, {-c, h, -b}};
    for (uint32_t w = 0; w < 4; ++w) {
        store_vec3(rdram, car + mount_points + 12 * w, mounts[w]);
    }
    const float longest = a > b ? a : b;
    game_float(rdram, car + body_radius) = std::sqrt(longest * longest + c * c + h * h);

    for (uint32_t w = 0; w < 4; ++w) {
        const uint32_t r = car + wheel_record::offset_in_car(w);
        set_args(ctx, game_word(rdram, d + d_wheel_params + 4 * w), r);
        wheel_params_copy_8008D950(rdram, ctx);
        const float position = w < 2 ? -f32(rdram, d + d_front_position + 12 * w)
                                     : f32(rdram, d + d_rear_position + 12 * w);
        set_args(ctx, car, r, float_bits(position));
        wheel_tire_curve_set_8008D84C(rdram, ctx);
        game_float(rdram, r + wheel_record::spin_rate) = f32(rdram, car + forward_speed) / f32(rdram, r + wheel_record::radius);
        game_float(rdram, car + car_record::suspension_compression + 4 * w) = 0.0f;
        store_vec3(rdram, car + car_record::wheel_point_velocity + 12 * w, {0.0f, 0.0f, 0.0f});
    }

    const float factor = table_f32(rdram, grip_factor, 0, id);
    const float w_total = f32(rdram, car + weight);
    for (uint32_t w = 0; w < 4; ++w) {
        game_float(rdram, car + grip + 4 * w) = factor * (f32(rdram, car + wheel_record::offset_in_car(w) + 0x10) * w_total);
    }
    game_float(rdram, car + car_record::wheel_inverse_inertia) = f32(rdram, car + wheel_record::offset_in_car(2) + 0x14) / 2.0f;

    set_args(ctx, car);
    car_handling_derived_set_8008D7E4(rdram, ctx);
    game_float(rdram, car + car_record::gravity_world) = 0.0f;
    game_float(rdram, car + car_record::gravity_world + 8) = 0.0f;
    game_float(rdram, car + car_record::gravity_world + 4) = -w_total;
    game_half(rdram, car + 0x738) = 0;
    wings_car_reset_hook(rdram, ctx);

    for (uint32_t half : {0x3E0u, 0x3DAu, 0x3DCu}) {
        game_half(rdram, car + half) = 0;
    }
    for (uint32_t word : {0x63Cu, 0x718u, 0x04Cu, 0x050u, 0x054u, 0x200u, 0x204u, 0x208u, 0x134u, 0x138u, 0x13Cu}) {
        game_float(rdram, car + word) = 0.0f;
    }
    for (uint32_t word = 0x064; word <= 0x084; word += 4) {
        game_float(rdram, car + word) = 0.0f;
    }
    for (uint32_t word : {0x058u, 0x05Cu, 0x060u, 0x3B8u, 0x3F4u, 0x414u, 0x418u, 0x41Cu, 0x420u, 0x404u, 0x40Cu,
                          0x410u, 0x3E4u, 0x3E8u, 0x3ECu}) {
        game_float(rdram, car + word) = 0.0f;
    }
    vessik::brimlow::restore_patched_words(rdram, ctx);
}
