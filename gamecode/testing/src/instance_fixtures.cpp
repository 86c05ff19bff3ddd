#include "gamecode/testing/instance_fixtures.hpp"

#include <stdexcept>

namespace gamecode::testing {

namespace ir = instance_record;

uint32_t new_transform(GameMemory& mem, const Matrix3& matrix, const Vector3& position) {
    uint32_t t = mem.alloc(transform_record::size);
    for (uint32_t i = 0; i < 9; ++i) {
        mem.put_f32(t + transform_record::matrix + 4 * i, matrix[i]);
    }
    for (uint32_t i = 0; i < 3; ++i) {
        mem.put_f32(t + transform_record::position + 4 * i, position[i]);
    }
    return t;
}

InstanceTree::InstanceTree(GameMemory& mem) : mem_(mem) {
    // A fresh table starts with both root lists empty.
    if (mem_.s32(ir::instance_count) == 0) {
        mem_.put_u16(ir::root_lists, uint16_t(ir::none));
        mem_.put_u16(ir::root_lists + 2, uint16_t(ir::none));
    }
}

int16_t InstanceTree::add(int16_t model, uint32_t flags, uint32_t transform) {
    int32_t index = mem_.s32(ir::instance_count);
    if (index < 0 || index >= int32_t(ir::native_limit)) {
        throw std::length_error("the instance table is full");
    }
    uint32_t r = ir::address(index);
    mem_.record(r)
        .u32(ir::flags, flags)
        .u32(ir::transform, transform != 0 ? transform : new_transform(mem_))
        .f32(ir::scale, 1.0f)
        .u16(ir::model, uint16_t(model))
        .u16(ir::first_child, uint16_t(ir::none))
        .u16(ir::next_sibling, uint16_t(ir::none))
        .u16(ir::next_in_second_list, uint16_t(ir::none));
    for (uint32_t offset = ir::lod_images; offset < ir::prim_color; offset += 4) {
        mem_.put_u32(r + offset, 0);
    }
    mem_.put_u32(ir::instance_count, uint32_t(index + 1));
    if (mem_.s32(ir::instance_count_peak) < index + 1) {
        mem_.put_u32(ir::instance_count_peak, uint32_t(index + 1));
    }
    return int16_t(index);
}

int16_t InstanceTree::add_child(int16_t parent, int16_t model, uint32_t flags, uint32_t transform) {
    int16_t child = add(model, flags, transform);
    uint32_t link = record(parent) + ir::first_child;
    while (mem_.s16(link) != ir::none) {
        link = record(mem_.s16(link)) + ir::next_sibling;
    }
    mem_.put_u16(link, uint16_t(child));
    return child;
}

void InstanceTree::add_root(int list, int16_t instance) {
    if (list != 0 && list != 1) {
        throw std::invalid_argument("there are two root lists");
    }
    uint32_t next = list == 0 ? ir::next_sibling : ir::next_in_second_list;
    uint32_t link = ir::root_lists + 2 * uint32_t(list);
    while (mem_.s16(link) != ir::none) {
        link = record(mem_.s16(link)) + next;
    }
    mem_.put_u16(link, uint16_t(instance));
}

uint32_t InstanceTree::transform(int16_t instance) const { return mem_.u32(record(instance) + ir::transform); }

} // namespace gamecode::testing
