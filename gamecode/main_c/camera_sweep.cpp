// The camera collision sweep: a camera point moved toward where the camera wants it in steps of
// at most 5 units, each step's end pushed out of the collision polygons it comes within 0.25 of
// while moving into them; a pushed point ends the sweep and turns the camera toward its anchor.
//
// The frame is the game's 360 bytes: the program's hooks read the step's end at sp + 0xCC and
// redirect the index buffer at sp + 0x108 to the sweep's 512-byte block.
#include "gamecode/hook_natives.hpp"
#include "gamecode/main_b/track_collision.hpp"
#include "gamecode/main_c/race_cameras.hpp"
#include "main_b/race_calls.hpp"

using namespace gamecode;
using namespace gamecode::main_b;
using namespace gamecode::race_cameras;
namespace tc = gamecode::track_collision;

namespace {

constexpr uint32_t matrix_look_along_routine = 0x8005'9274u;   // a0 look vector, a1 matrix
constexpr uint32_t cell_query_routine = 0x8006'CE28u;          // a0 node, a1 x, a2 z, a3 quadrant out
constexpr uint32_t list_decode_routine = 0x8006'CCECu;         // a0 n, a1 buffer, a2 runs, t0 preferred
constexpr uint32_t polygon_test_routine = 0x8006'C670u;        // registers, below
constexpr uint32_t curve_height_routine = 0x8006'C2B8u;        // a0 polygon, a1 curve, a2 point, a3 local

constexpr float step = 5.0f, lowest = -5.0f, skin = 0.25f;
constexpr float highest_flat = 5.0f, highest_curved = 250.0f;
constexpr uint32_t ignored_kind = 6;

// Frame layout (besides the hooks' fixed places): outgoing arguments from 0x10.
constexpr uint32_t f_offset = 0x28, f_moved = 0x34, f_local = 0x40, f_frame = 0x4C, f_highest = 0x70;
constexpr uint32_t f_quadrant = 0x74, f_look = 0x78;

uint32_t cell_coordinate(float v, uint32_t bias, uint8_t* rdram) {
    return uint32_t(trunc_to_s32(v < 0.0f ? v - f32(rdram, bias) : v));
}

} // namespace

extern "C" void camera_collision_sweep_8008BDC0(uint8_t* rdram, GameContext* ctx) {
    const uint32_t start = a_u32(ctx, reg::a0), wanted = a_u32(ctx, reg::a1), current = a_u32(ctx, reg::a2);
    const uint32_t anchor = a_u32(ctx, reg::a3);
    const uint32_t caller_sp = a_u32(ctx, reg::sp);
    const uint32_t orientation = game_word(rdram, caller_sp + 0x10);
    int32_t budget = int32_t(game_word(rdram, caller_sp + 0x14));
    SavedRegisters saved(ctx, reg::s0, reg::s2, reg::s3, reg::s4, reg::s5, reg::s6, fpr_register(22));
    GameStackFrame frame(ctx, sweep_frame_size);
    const uint32_t q_address = frame.address(sweep_step_end), own_buffer = frame.address(sweep_own_buffer);
    const uint32_t offset = frame.address(f_offset), moved = frame.address(f_moved), local = frame.address(f_local);
    const uint32_t polygon_frame = frame.address(f_frame), highest = frame.address(f_highest);
    const uint32_t quadrant = frame.address(f_quadrant);

    if (start == 0) {
        copy_words(rdram, current, anchor, 3);
    }
    uint32_t node = start;
    bool hit = false;
    for (;;) {
        const Vec3 w = load_vec3(rdram, wanted), c = load_vec3(rdram, current);
        const Vec3 d = sub(w, c);
        store_vec3(rdram, offset, d);
        const float length = vector_length(rdram, ctx, offset);
        Vec3 q = w;
        if (length > step) {
            const float scale = step / length;
            q = {c.x + d.x * scale, c.y + d.y * scale, c.z + d.z * scale};
        }
        store_vec3(rdram, q_address, q);
        if (length == 0.0f) {
            break;
        }

        set_reg(ctx, reg::a1, cell_coordinate(q.x, sweep_bias_x, rdram));
        set_reg(ctx, reg::a2, cell_coordinate(q.z, sweep_bias_z, rdram));
        extended_collision_coordinate_hook(rdram, ctx);
        set_reg(ctx, reg::a0, start);
        set_reg(ctx, reg::a3, quadrant);
        call_by_address(rdram, ctx, cell_query_routine);
        node = v0_u32(ctx);

        uint32_t count = 0, list = 0;
        if (node != 0) {
            const uint32_t qd = game_half(rdram, quadrant);
            set_reg(ctx, reg::t8, qd);
            set_reg(ctx, reg::v1, game_half(rdram, node + tc::node::quadrant + 2 * qd));
            extended_collision_list_hook(rdram, ctx);
            const uint32_t list_offset = a_u32(ctx, reg::v1);
            if (list_offset != 0) {
                list = game_word(rdram, tc::collision_cell_lists) + list_offset;
                count = game_byte(rdram, list);
            }
        }
        if (count != 0) {
            set_reg(ctx, reg::a1, own_buffer);
            records_redirect_slot_camera_list(rdram, ctx);
            set_reg(ctx, reg::a0, count);
            set_reg(ctx, reg::a2, list + 1);
            set_reg(ctx, reg::t0, 0);
            call_by_address(rdram, ctx, list_decode_routine);

            const uint32_t polygons = game_word(rdram, tc::collision_polygons);
            uint32_t entry = own_buffer;
            for (uint32_t i = 0; i < count; ++i, entry += 2) {
                set_reg(ctx, reg::s5, entry);
                records_redirect_slot_camera_entry(rdram, ctx);
                entry = a_u32(ctx, reg::s5);
                const uint32_t polygon = polygons + tc::polygon::size * game_half(rdram, entry);
                const uint32_t flags = game_half(rdram, polygon + tc::polygon::flags);
                if ((flags & tc::polygon::surface_type_mask) == ignored_kind) {
                    continue;
                }
                const bool curved = (flags & tc::polygon::tube_section) != 0;
                game_float(rdram, highest) = curved ? highest_curved : highest_flat;
                set_reg(ctx, reg::a0, polygon);
                set_reg(ctx, reg::s2, polygon);
                set_reg(ctx, reg::t1, q_address);
                set_reg(ctx, reg::s3, polygon_frame);
                set_reg(ctx, reg::s0, local);
                set_reg(ctx, reg::s6, highest);
                set_reg(ctx, reg::s4, current);
                set_freg(ctx, 22, lowest);
                call_by_address(rdram, ctx, polygon_test_routine);
                if (v0_u32(ctx) == 0) {
                    continue;
                }
                float h = f32(rdram, highest);
                if (curved) {
                    frame.set_stack_arg(rdram, 4, polygon_frame);
                    frame.set_stack_arg(rdram, 5, float_bits(skin));
                    frame.set_stack_arg(rdram, 6, uint32_t(-1));
                    set_args(ctx, polygon, a_u32(ctx, reg::t2), q_address, local);
                    call_by_address(rdram, ctx, curve_height_routine);
                    h = f32(rdram, local + 4);
                }
                if (lowest < h && h < skin) {
                    const Vec3 now = load_vec3(rdram, q_address);
                    store_vec3(rdram, offset, sub(now, load_vec3(rdram, current)));
                    vector_products(rdram, ctx, offset, moved, polygon_frame);
                    if (f32(rdram, moved + 4) < 0.0f) {   // moving against the normal, into the front side
                        const Vec3 n = load_vec3(rdram, polygon_frame + 12);
                        const float push = skin - h;
                        store_vec3(rdram, q_address, {now.x + n.x * push, now.y + n.y * push, now.z + n.z * push});
                        hit = true;
                    }
                }
            }
        }

        if (start == 0 && !hit && length > step) {
            copy_words(rdram, current, q_address, 3);   // from the anchor the point travels all the way
            continue;
        }
        if (budget - 1 <= 0 || hit) {
            break;
        }
        copy_words(rdram, current, q_address, 3);
        budget -= 1;
    }

    copy_words(rdram, wanted, q_address, 3);
    copy_words(rdram, current, q_address, 3);
    if (hit) {
        const Vec3 a = load_vec3(rdram, anchor), q = load_vec3(rdram, q_address);
        store_vec3(rdram, frame.address(f_look), sub(a, q));
        set_args(ctx, frame.address(f_look), orientation);
        call_by_address(rdram, ctx, matrix_look_along_routine);
    }
    set_reg(ctx, reg::v0, node != 0 ? node : game_word(rdram, tc::collision_tree_nodes));
}
