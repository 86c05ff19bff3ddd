#include "gamecode/testing/handling_fixtures.hpp"

#include <utility>

#include "gamecode/testing/boot_layouts.hpp"

namespace gamecode::testing {

Handling write_handling(GameMemory& mem, const HandlingSpec& spec) {
    Handling h{};
    const uint32_t id = spec.id;
    auto car_table_entry = [](uint32_t offset, uint32_t size, uint32_t row, uint32_t car) {
        return boot_layout::car_table_entry(boot_layout::car_tables + offset, size, row, car);
    };
    mem.put_u8(car_table_entry(0x05B8, 1, 0, id), 2);
    h.car_type_data = mem.alloc(236);
    mem.put_u32(0x8021'9200u + 8, h.car_type_data);
    mem.put_floats(h.car_type_data + 0x50, {2.0f, 3.0f});
    for (uint32_t w = 0; w < 4; ++w) {
        h.wheel_params[w] = mem.new_floats({spec.wheel_radius, 0, 0, 20, 1.5f, 0.8f});
        mem.put_u32(h.car_type_data + 0x68 + 4 * w, h.wheel_params[w]);
    }
    for (uint32_t w = 0; w < 4; ++w) mem.put_floats(h.car_type_data + 0x7C + 12 * w, {w & 1 ? 2.0f : -2.0f, -1.0f, w < 2 ? 4.0f : -5.0f});

    mem.put_f32(car_table_entry(0x0000, 4, 0, id), spec.class_base_a);
    mem.put_f32(car_table_entry(0x01E8, 4, 0, id), spec.class_base_b);
    mem.put_f32(car_table_entry(0x0638, 4, 0, id), 0.5f);
    mem.put_f32(car_table_entry(0x0820, 4, 0, id), spec.base_weight);
    mem.put_f32(car_table_entry(0x0A08, 4, 0, id), 7);
    mem.put_f32(car_table_entry(0x0BF0, 4, 0, id), 11);
    for (auto [row, r] : {std::pair{0u, spec.row0}, std::pair{spec.player_row, spec.player}}) {
        mem.put_f32(car_table_entry(0x0DD8, 4, row, id), r.weight_setting);
        mem.put_u8(car_table_entry(0x5210, 1, row, id), uint8_t(r.car_class));
        mem.put_u8(car_table_entry(0x4DC8, 1, row, id), uint8_t(r.yaw_setting));
        mem.put_u8(car_table_entry(0x5658, 1, row, id), uint8_t(r.rim));
        mem.put_u8(car_table_entry(0x4980, 1, row, id), uint8_t(r.drive_split));
        mem.put_u8(car_table_entry(0x4538, 1, row, id), uint8_t(r.curve));
    }
    for (uint32_t k = 0; k < 11; ++k) {
        mem.put_f32(0x800C'0DF0u + 4 * k, spec.offset_a[k]);
        mem.put_f32(0x800C'0E1Cu + 4 * k, spec.offset_b[k]);
    }
    for (uint32_t k = 0; k < 4; ++k) mem.put_u32(0x800C'0CC0u + 4 * k, 0x8070'0000u + k);
    mem.put_f32(0x8011'0018u, spec.gravity);
    mem.put_f32(0x800C'0FE0u, spec.mass_scale);
    mem.put_f32(0x800C'FBCCu, spec.setting_weight);
    mem.put_f32(0x800C'FBD0u, spec.cheat_divisor);
    mem.put_floats(0x800C'FBB8u, {0.5f, 1.0f, 2.0f, 3.0f, 4.0f});
    mem.put_f32(0x800C'FBD4u, 100);
    mem.put_floats(0x800C'FBD8u, {1.0f / 60, 1.25f, 9.0f, 1.5f});   // step time, reset scale, force, super speed
    mem.put_floats(0x8021'A000u + 16 * id, {spec.axle_front, spec.axle_rear, spec.half_track, spec.height});
    mem.put_floats(0x800C'A27Cu, {1, 0, 0, 0, 1, 0, 0, 0, 1});
    return h;
}

} // namespace gamecode::testing
