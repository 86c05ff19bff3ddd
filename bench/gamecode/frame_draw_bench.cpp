// frame_draw of a scene of 500 instances drawn in two views (one chain per view, every instance
// with its own transform and model), against a plain host walk of the same tree that builds the
// same camera-relative fixed-point matrices into a host buffer (target: at most 3x).
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <vector>

#include "gamecode/main_a/instance_record.hpp"
#include "gamecode/main_a/views.hpp"
#include "gamecode/main_b/model_drawing.hpp"
#include "gamecode/main_b/texture_load_commands.hpp"
#include "gamecode/testing/game_memory.hpp"
#include "gamecode/testing/game_sections.hpp"
#include "gamecode/testing/instance_fixtures.hpp"
#include "gamecode/testing/math_constants.hpp"

namespace {

using namespace gamecode;
using namespace gamecode::testing;
namespace ir = gamecode::instance_record;
namespace vr = gamecode::view_record;
namespace vd = gamecode::view_drawing;
namespace td = gamecode::tree_drawing;

constexpr int instances = 500;
// The frame's buffers, below the fixture heap (which holds the scene's records).
constexpr uint32_t matrix_pool = 0x80D1'0000u, list_buffer = 0x80D3'0000u, sub_lists = 0x80D5'0000u, block = 0x80D6'0000u;

struct Scene {
    GameMemory mem{game_memory()};
    std::array<std::array<float, 3>, 2> cameras{};

    Scene() {
        clear_game_memory(mem.rdram());
        register_game_sections();
        write_math_constants(mem);
        write_node_bank(mem, 0, {{{0, 0, 0, 0x80E00000}}});
        InstanceTree tree(mem);
        for (int i = 0; i < instances; ++i) {
            float a = float(i) * 0.01f;
            std::array<float, 12> t{std::cos(a), 0, -std::sin(a), 0, 1, 0, std::sin(a), 0, std::cos(a),
                                    float(i % 25) * 40.0f - 500.0f, float(i % 7), float(i / 25) * 40.0f - 400.0f};
            int16_t n = tree.add(0, 0, new_transform(mem, {t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7], t[8]}, {t[9], t[10], t[11]}));
            tree.add_root(0, n);
            tree.add_root(1, n);
        }
        cameras = {{{10, 5, -20}, {-30, 5, 60}}};
        for (uint32_t v = 0; v < 2; ++v) {
            uint32_t camera = model_drawing::camera_table + 64 * v;
            mem.put_floats(camera, {1, 0, 0, 0, 1, 0, 0, 0, 1, cameras[v][0], cameras[v][1], cameras[v][2]});
            write_view(mem, v, {.height = 120, .center_y = 60.0f + 120.0f * float(v),
                                .scissor = {20, uint16_t(20 + 120 * v), 300, uint16_t(110 + 120 * v)}});
        }
        mem.put_u8(vr::view_count, 2);
        mem.put_f32(vd::billboard_scale, 1.0f);
        mem.put_u32(lights::light_count, 1);
        mem.put_u32(0x80023338, 3);
        mem.put_u32(vd::frame_matrix_block, block);
    }
    void reset_frame() {
        mem.put_u32(vd::display_list_head, list_buffer);
        mem.put_u32(td::matrix_pool, matrix_pool);
        mem.put_u32(td::sub_list_pointer, sub_lists);
        mem.put_u32(texture_load_commands::tlut_mode, 1);
    }
};

Scene& scene() {
    static Scene s;
    return s;
}

void BM_FrameDraw(benchmark::State& state) {
    Scene& s = scene();
    ozarur::GameContext ctx{};
    ozarur::reset_context(ctx);
    ozarur::set_gpr32(ctx, ozarur::reg::sp, bench_memory::stack_top);
    for (auto _ : state) {
        s.reset_frame();
        ozarur::set_gpr32(ctx, ozarur::reg::a0, 0);
        frame_draw_8007D9DC(s.mem.rdram(), &ctx);
        benchmark::DoNotOptimize(s.mem.u32(vd::display_list_head));
    }
    state.counters["matrices"] = double(s.mem.u32(td::matrix_pool) - matrix_pool) / 64;
    state.SetItemsProcessed(int64_t(state.iterations()) * instances * 2);
}
BENCHMARK(BM_FrameDraw)->Unit(benchmark::kMicrosecond);

// The same tree walked on the host: each view's root list through its links in the instance
// records, each instance's camera-relative fixed-point matrix into a host buffer.
void BM_FrameDrawReference(benchmark::State& state) {
    Scene& s = scene();
    uint8_t* rdram = s.mem.rdram();
    std::vector<uint16_t> out(size_t(instances) * 2 * 32);
    for (auto _ : state) {
        size_t m = 0;
        for (uint32_t v = 0; v < 2; ++v) {
            const auto& camera = s.cameras[v];
            for (int32_t i = int16_t(ozarur::game_half(rdram, ir::root_lists + 2 * v)); i >= 0;
                 i = int16_t(ozarur::game_half(rdram, ir::address(i) + ir::next_sibling + 2 * v))) {
                const uint32_t t = ozarur::game_word(rdram, ir::address(i) + ir::transform);
                int32_t e[16] = {};
                for (uint32_t r = 0; r < 3; ++r) {
                    for (uint32_t c = 0; c < 3; ++c) e[4 * r + c] = int32_t(ozarur::game_float(rdram, t + 12 * r + 4 * c) * 65536.0f);
                    e[12 + r] = int32_t((ozarur::game_float(rdram, t + 0x24 + 4 * r) - camera[r]) * 1048576.0f);
                }
                e[15] = 0x10000;
                for (int k = 0; k < 16; ++k) {
                    out[m + size_t(k)] = uint16_t(uint32_t(e[k]) >> 16);
                    out[m + 16 + size_t(k)] = uint16_t(uint32_t(e[k]));
                }
                m += 32;
            }
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * instances * 2);
}
BENCHMARK(BM_FrameDrawReference)->Unit(benchmark::kMicrosecond);

} // namespace
