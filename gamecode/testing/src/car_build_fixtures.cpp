#include "gamecode/testing/car_build_fixtures.hpp"

#include <stdexcept>

namespace gamecode::testing {

namespace cm = car_model_record;
namespace ts = car_texture_set_record;

namespace {

template <class F>
void each_word(CarModelInstances& parts, F&& f) {
    f(cm::root, parts.root);
    for (uint32_t i = 0; i < cm::upper_part_count; ++i) f(cm::upper_parts + 4 * i, parts.upper_parts[i]);
    f(cm::effect, parts.effect);
    for (uint32_t i = 0; i < cm::wheel_count; ++i) f(cm::wheels + 4 * i, parts.wheels[i]);
    for (uint32_t i = 0; i < cm::odd_part_count; ++i) f(cm::odd_parts + 4 * i, parts.odd_parts[i]);
    for (uint32_t i = 0; i < cm::effect_instance_count; ++i) f(cm::effect_instances + 4 * i, parts.effect_instances[i]);
    for (uint32_t i = 0; i < cm::extra_part_count; ++i) f(cm::extra_parts + 4 * i, parts.extra_parts[i]);
}

} // namespace

void write_car_model_record(GameMemory& mem, uint32_t car, const CarModelInstances& parts) {
    uint32_t record = cm::address(car);
    CarModelInstances copy = parts;
    each_word(copy, [&](uint32_t offset, int16_t& id) { mem.put_u32(record + offset, uint32_t(int32_t(id))); });
    mem.put_u8(record + cm::built_byte, parts.built_byte);
}

CarModelInstances read_car_model_record(const GameMemory& mem, uint32_t car) {
    uint32_t record = cm::address(car);
    CarModelInstances parts;
    each_word(parts, [&](uint32_t offset, int16_t& id) { id = int16_t(mem.u32(record + offset)); });
    parts.built_byte = mem.u8(record + cm::built_byte);
    return parts;
}

CarModelInstances add_car_instances(InstanceTree& tree, GameMemory& mem, int16_t first_model, bool race) {
    CarModelInstances parts;
    int16_t model = first_model;
    parts.root = tree.add(model++, cm::root_flags, new_transform(mem));
    auto part = [&](uint32_t flags) {
        uint32_t transform = race ? new_transform(mem) : cm::identity_transform;
        return tree.add_child(parts.root, model++, race ? flags : flags | cm::identity_part_flag, transform);
    };
    for (uint32_t i = 0; i < cm::upper_part_count; ++i) {
        parts.upper_parts[i] = part(i == 0 ? cm::first_upper_flags : 0);
    }
    for (uint32_t i = 0; i < cm::wheel_count; ++i) {
        parts.wheels[i] = tree.add_child(parts.root, model++, 0, new_transform(mem));
    }
    for (uint32_t i = 0; i < cm::odd_part_count; ++i) {
        parts.odd_parts[i] = part(0);
    }
    return parts;
}

void write_car_choice(GameMemory& mem, uint32_t car, const CarChoice& choice) {
    uint32_t record = car_choice_record::address(car);
    mem.put_u8(record + car_choice_record::car_id, choice.car_id);
    for (uint32_t i = 0; i < car_choice_record::paint_size; ++i) {
        mem.put_u8(record + car_choice_record::paint + i, choice.paint[i]);
    }
    mem.put_u8(record + car_choice_record::mode, choice.mode);
}

uint32_t give_car_texture_set(GameMemory& mem, uint32_t car, uint32_t pool_entry) {
    if (pool_entry >= ts::pool_entry_count) {
        throw std::out_of_range("the texture buffer pool has six entries");
    }
    uint32_t buffer = mem.alloc(ts::decal_count * ts::decal_texture_size);
    uint32_t entry = ts::pool_entry_address(pool_entry);
    mem.put_u8(entry + ts::pool_in_use, 1);
    mem.put_u32(entry + ts::pool_buffer, buffer);
    uint32_t record = ts::address(car);
    mem.put_u32(record + ts::pool_entry, entry);
    for (uint32_t i = 0; i < ts::decal_count; ++i) {
        mem.put_u32(record + ts::decal_buffers + 4 * i, buffer + ts::decal_texture_size * i);
    }
    return buffer;
}

} // namespace gamecode::testing
