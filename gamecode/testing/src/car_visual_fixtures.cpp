#include "gamecode/testing/car_visual_fixtures.hpp"

#include "gamecode/main_a/effect_slots.hpp"
#include "gamecode/main_a/polygon_records.hpp"

namespace gamecode::testing {

namespace cv = car_visuals;
namespace cd = car_visual_data;
namespace es = effect_slot;
namespace ep = effect_pool;

CarVisualData write_car_visual_data(GameMemory& mem) {
    CarVisualData data{};
    for (uint32_t k = 0; k < 5; ++k) {
        mem.put_u32(player_record::damage_zone_masks + 4 * k, cd::damage_mask(k));
        mem.put_u8(player_record::damage_zone_shifts + k, uint8_t(16 + 2 * k));
    }
    for (uint32_t row = 0; row < cv::car_models; ++row) {
        for (uint32_t column = 0; column < cv::car_part_columns; ++column) {
            mem.put_u16(cv::car_part_model_table + 2 * (cv::car_part_columns * row + column), uint16_t(cd::part_model(row, column)));
        }
    }
    for (uint32_t n = 0; n < 2048; ++n) {
        mem.put_u16(ep::model_id_table + 2 * n, uint16_t(cd::model_id(n)));
    }
    data.texture_images = mem.alloc(64 * 32);
    mem.put_u32(cv::texture_banks + 8, data.texture_images);
    for (uint32_t n = 0; n < 64; ++n) {
        mem.put_u16(ep::texture_id_table + 2 * n, uint16_t(cd::texture_id(n)));
        mem.put_u8(cv::fast_wheel_textures + n, cd::fast_wheel_texture(n));
    }
    for (uint32_t t = 0; t < 32; ++t) {
        mem.put_u32(cv::texture_addresses + 4 * t, cd::texture_address(t));
    }
    for (uint32_t row = 0; row < 9; ++row) {
        for (uint32_t model = 0; model < cv::car_models; ++model) {
            const uint32_t cell = cv::car_models * row + model;
            mem.put_u8(cv::wheel_textures + cell, cd::wheel_texture(row));
            mem.put_f32(cv::front_wheel_scales + 4 * cell, 1.0f);
            mem.put_f32(cv::rear_wheel_scales + 4 * cell, 1.0f);
        }
    }
    for (uint32_t i = 0; i < 15; ++i) {
        mem.put_u16(ep::animation_frame_models + 2 * i, uint16_t(cd::animation_model(i)));
        mem.put_u16(cv::brake_light_normal_colours + 2 * i, cd::normal_light(i));
    }
    mem.put_f32(ep::animation_interval, cd::animation_interval);
    mem.put_u16(cv::substitute_model_id, uint16_t(cd::substitute_model_id));
    for (uint32_t k = 0; k < 4; ++k) {
        for (uint32_t i = 0; i < 3; ++i) {
            mem.put_f32(cv::marker_corners + 12 * k + 4 * i, cd::marker_corners[k][i]);
        }
    }
    mem.put_u32(cv::shadow_colour, cd::shadow_rgb);
    mem.put_f32(cv::shadow_lift_factor, cd::shadow_lift_factor);
    mem.put_f64(cv::shadow_model17_lift, cd::model17_lift);
    mem.put_f32(cv::bump_limit, cd::bump_limit);
    mem.put_f32(cv::bump_factor, cd::bump_factor);
    mem.put_f32(cv::shake_factor, cd::shake_factor);
    mem.put_f64(cv::fast_spin_step, cd::fast_spin_step);
    mem.put_f32(cv::side_a_offset, cd::side_offset);
    mem.put_f32(cv::side_b_offset, cd::side_offset);
    for (uint32_t c = 0; c < 8; ++c) {
        data.light_palettes[c] = mem.alloc(0x160);
        mem.put_u32(cv::car_colour_records + cv::car_colour_size * c + cv::colour_palette, data.light_palettes[c]);
    }
    for (uint32_t i = 0; i < 5; ++i) {
        mem.put_f32(cv::paint_constants + 4 * i, cd::paint_constants[i]);
        mem.put_u32(cv::paint_colours + 4 * i, cd::paint_colours[i]);
    }
    mem.put_u8(cv::scroll_speed, uint8_t(cd::scroll_speed));
    mem.put_f32(cv::frame_time_scale, 1.0f);
    for (uint32_t v = 0; v < 2; ++v) {
        for (uint32_t i = 0; i < 3; ++i) {
            mem.put_f32(cv::cameras + cv::camera_size * v + cv::camera_position + 4 * i, cd::camera_position[v][i]);
        }
        for (uint32_t i = 0; i < 9; ++i) {
            mem.put_f32(cv::camera_matrices + cv::camera_size * v + 4 * i, identity_matrix[i]);
        }
    }
    return data;
}

CarVisuals add_car_visuals(GameMemory& mem, InstanceTree& tree, uint32_t car, float clock) {
    CarVisuals v;
    int16_t model = int16_t(100 + 50 * car);
    v.parts = add_car_instances(tree, mem, model, true);
    v.parts.effect = tree.add(int16_t(model + 30));
    for (uint32_t i = 0; i < 3; ++i) {
        v.parts.extra_parts[i] = tree.add(int16_t(model + 31 + i));
    }
    write_car_model_record(mem, car, v.parts);
    v.shadow = polygon_record::address(2 * car);
    v.marker = polygon_record::address(2 * car + 1);
    for (uint32_t polygon : {v.shadow, v.marker}) {
        mem.put_u16(polygon + polygon_record::flags, 0x0100);
        mem.put_u16(polygon + polygon_record::image_handle, uint16_t(-1));   // untextured
    }

    auto fill = [&](uint32_t k, int32_t instance, uint32_t callback, uint32_t data = 0) {
        const uint32_t slot = slot_address(car, k);
        mem.record(slot)
            .u32(es::frame, 0)
            .u32(es::instance, uint32_t(instance))
            .u32(es::car, car)
            .u32(es::slot_data, data)
            .f32(es::last_time, clock)
            .u32(es::callback, callback);
    };
    auto shown = [&](int16_t instance) {
        const uint32_t flags = instance_record::address(instance) + instance_record::flags;
        mem.put_u32(flags, mem.u32(flags) & ~0x2'0F00u);
    };
    fill(0, v.parts.effect, 0x8005'B7FCu);
    fill(1, -1, 0x8005'99A0u);
    fill(2, v.parts.extra_parts[0], 0x8005'9880u);
    fill(3, v.parts.extra_parts[1], 0x8005'9760u);
    fill(4, v.parts.extra_parts[2], 0x8005'9628u);
    for (uint32_t k = 0; k < 4; ++k) {
        fill(5 + k, v.parts.wheels[k], 0x8005'A598u, k);
    }
    fill(9, int32_t(v.shadow), 0x8005'9D24u);
    fill(10, int32_t(v.marker), 0x8005'9B9Cu);
    for (uint32_t k = 0; k < 5; ++k) {
        fill(11 + k, v.parts.odd_parts[k], 0x8005'DC98u, k);
        shown(v.parts.odd_parts[k]);
    }
    fill(16, v.parts.odd_parts[5], 0x8005'CFB0u);
    shown(v.parts.odd_parts[5]);
    fill(17, v.parts.root, 0x8005'BFD8u);
    shown(v.parts.root);
    return v;
}

} // namespace gamecode::testing
