#include "gamecode/testing/instance_fixtures.hpp"

#include <stdexcept>

#include "gamecode/main_a/node_variants.hpp"
#include "gamecode/main_a/views.hpp"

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

uint32_t write_node_bank(GameMemory& mem, uint32_t bank, const std::vector<std::vector<NodeEntry>>& nodes) {
    namespace nr = node_record;
    uint32_t records = mem.alloc(nr::size * uint32_t(nodes.size() > 0 ? nodes.size() : 1));
    for (uint32_t i = 0; i < nodes.size(); ++i) {
        if (nodes[i].size() > 4) {
            throw std::length_error("a node record holds four entries");
        }
        uint32_t r = records + nr::size * i;
        mem.put_u32(r + nr::entry_count, uint32_t(nodes[i].size()));
        for (uint32_t k = 0; k < nodes[i].size(); ++k) {
            const NodeEntry& e = nodes[i][k];
            mem.record(r + nr::entries + nr::entry_size * k)
                .u16(nr::entry_value, uint16_t(e.value))
                .u16(nr::entry_flags, e.flags)
                .f32(nr::entry_word, e.limit)
                .u32(nr::entry_display_list, e.display_list);
        }
    }
    mem.put_u32(nr::bank_table + nr::bank_entry_size * bank, records);
    return records;
}

uint32_t write_model_names(GameMemory& mem, uint32_t bank, const std::vector<ModelEntry>& models) {
    constexpr uint32_t banks = 0x80119018, bank_count = 0x800D5788, entry_size = 24;
    uint32_t entries = mem.alloc(entry_size * uint32_t(models.size() > 0 ? models.size() : 1));
    for (uint32_t i = 0; i < models.size(); ++i) {
        uint32_t e = entries + entry_size * i;
        mem.put_text(e, models[i].name.substr(0, 15));
        mem.put_f32(e + 0x10, models[i].value);
        mem.put_u16(e + 0x14, uint16_t(models[i].callback));
    }
    mem.put_words(banks + 8 * bank, {entries, uint32_t(models.size())});
    if (mem.u8(bank_count) < bank + 1) {
        mem.put_u8(bank_count, uint8_t(bank + 1));
    }
    return entries;
}

void write_view(GameMemory& mem, uint32_t view, const ViewSpec& spec) {
    namespace vr = view_record;
    const uint16_t sx = uint16_t(2 * spec.width), sy = uint16_t(2 * spec.height);
    mem.record(vr::address(view))
        .u32(vr::viewport, mem.new_halves({sx, sy, 511, 0, sx, sy, 511, 0}))
        .u32(vr::scissor, mem.new_halves({spec.scissor[0], spec.scissor[1], spec.scissor[2], spec.scissor[3]}))
        .u32(vr::projection_kind, 1)
        .f32(vr::view_width, spec.width)
        .f32(vr::view_height, spec.height)
        .f32(vr::center_x, spec.center_x)
        .f32(vr::center_y, spec.center_y)
        .f32(vr::near, 2.5f)
        .f32(vr::far, 2000)
        .u16(vr::fog_near, spec.fog_near)
        .u16(vr::fog_far, spec.fog_far)
        .u32(vr::fog_color, spec.fog_color);
}

} // namespace gamecode::testing
