#include "gamecode/testing/effect_fixtures.hpp"

#include "gamecode/main_b/car_record.hpp"
#include "gamecode/main_b/player_record.hpp"

namespace gamecode::testing {

namespace es = effect_slot;
namespace ep = effect_pool;
namespace pr = prop_record;

std::vector<uint32_t> write_effect_pool(GameMemory& mem, uint32_t n) {
    std::vector<uint32_t> slots;
    for (uint32_t i = 0; i < n; ++i) {
        slots.push_back(mem.alloc(es::size));
    }
    for (uint32_t i = 0; i < n; ++i) {
        mem.put_u32(slots[i] + es::next_slot, i + 1 < n ? slots[i + 1] : 0);
        mem.put_u32(slots[i] + es::instance, uint32_t(-1));
    }
    mem.put_u32(ep::free_list, n != 0 ? slots[0] : 0);
    mem.put_u32(ep::active_list, 0);
    mem.put_u16(ep::active_count, 0);
    mem.put_u16(ep::count_mark, 0);
    return slots;
}

std::vector<uint32_t> slot_list(const GameMemory& mem, uint32_t head) {
    std::vector<uint32_t> out;
    for (uint32_t s = head; s != 0 && out.size() < 64; s = mem.u32(s + es::next_slot)) {
        out.push_back(s);
    }
    return out;
}

uint32_t new_prop(GameMemory& mem, const PropSpec& spec) {
    const uint32_t prop = mem.alloc(0x6C);
    mem.put_u32(prop + 0x04, uint32_t(int32_t(spec.instance)));
    for (uint32_t i = 0; i < 9; ++i) {
        mem.put_f32(prop + pr::matrix + 4 * i, spec.matrix[i]);
    }
    for (uint32_t i = 0; i < 3; ++i) {
        mem.put_f32(prop + pr::position + 4 * i, spec.position[i]);
        mem.put_f32(prop + pr::velocity + 4 * i, spec.velocity[i]);
        mem.put_f32(prop + pr::turn + 4 * i, spec.turn[i]);
    }
    mem.record(prop)
        .u16(pr::current_model, uint16_t(spec.current_model))
        .u32(pr::trigger, spec.trigger)
        .u32(pr::step, spec.step)
        .u8(pr::armed, spec.armed ? 1 : 0)
        .u16(pr::first_model, uint16_t(spec.first_model))
        .u16(pr::frame_count, uint16_t(spec.frame_count))
        .u16(pr::node, uint16_t(spec.node))
        .u16(pr::item_number, uint16_t(spec.item_number));
    return prop;
}

void set_node_props(GameMemory& mem, uint32_t nodes, uint32_t node, const std::vector<uint32_t>& props) {
    mem.put_u32(nodes + track_props::node_size * node + track_props::node_prop_list, props.empty() ? 0 : props[0]);
    for (size_t i = 0; i < props.size(); ++i) {
        mem.put_u32(props[i] + pr::next, i + 1 < props.size() ? props[i + 1] : 0);
    }
}

void write_marking_frame(GameMemory& mem, uint32_t car, int frame, float start) {
    const uint32_t object = player_record::address(car), race_car = car_record::address(car);
    const float z = 0.5f * float(frame);
    mem.put_f32(0x8011'7488u, start + float(frame) / 30.0f);   // the game clock
    mem.put_floats(object, {0, 2, z});
    for (uint32_t w = 0; w < 4; ++w) {
        mem.put_floats(object + 0x6C + 12 * w, {(w & 1) ? 2.0f : -2.0f, 0, z + (w < 2 ? 4.0f : -5.0f)});
        mem.put_u16(race_car + 0x60C + 2 * w, 0);
    }
    mem.put_u32(object + player_record::state_bits, frame < 30 ? 0x4 : 0);
}

} // namespace gamecode::testing
