// Race car models end to end: two cars' banks loaded by the model loader thread from a synthetic
// cartridge, their part models attached by name, then the race set-up building, painting and
// stamping both cars inside bank 18's block; and the visual state and wheel placement.
#include <functional>
#include <map>

#include "gamecode/game_calls.hpp"
#include "gamecode/main_a/instance_record.hpp"
#include "gamecode/main_b/car_record.hpp"
#include "gamecode/main_b/model_loading.hpp"
#include "gamecode/main_c/car_build_records.hpp"
#include "gamecode/main_c/car_models.hpp"
#include "gamecode/main_c/car_paint.hpp"
#include "gamecode/main_c/model_banks.hpp"
#include "gamecode/main_c/race_setup.hpp"
#include "gamecode/testing/boot_layouts.hpp"
#include "gamecode/testing/car_build_fixtures.hpp"
#include "gamecode/testing/instance_fixtures.hpp"
#include "gamecode/testing/deflate_fixtures.hpp"
#include "gamecode/testing/effect_fixtures.hpp"
#include "gamecode/testing/game_code_test.hpp"
#include "gamecode/testing/handling_fixtures.hpp"
#include "gamecode/testing/model_bank_fixtures.hpp"
#include "gamecode/boot/loaders.hpp"
#include "ozarur/message_queues.hpp"
#include "ozarur/threads.hpp"
#include "zarnik/game_registry.hpp"

namespace gamecode::testing {
namespace {

namespace cm = gamecode::car_model_record;
namespace cp = gamecode::car_paint;
namespace cmod = gamecode::car_models;
namespace ga = gamecode::game_arena;
namespace ir = gamecode::instance_record;
namespace ml = gamecode::model_loading;
namespace be = gamecode::car_bank_entry;
namespace pr = gamecode::car_palette_record;
namespace reg = ozarur::reg;

std::vector<std::string> part_names() {
    std::vector<std::string> names;
    for (int i = 0; i < 39; ++i) names.push_back("P" + std::string(i < 10 ? "0" : "") + std::to_string(i));
    return names;
}

constexpr uint32_t car_ids[2] = {3, 5};
constexpr uint32_t car_blocks[2] = {0x80500000, 0x80510000};
constexpr uint32_t rim_record = 0x80F7F000;
constexpr uint32_t part_colours[2] = {0x11223344, 0x55667788};
constexpr uint16_t wheel_model = 0x0C27, extra_model = 0x0C28, effect_model = 0x0C29, effect_instance_model = 0x0C2A;

ModelBankSpec car_spec(uint32_t car) {
    // Slot 0's own texture: 8 x 4 bytes of palette entry 1 (paint area 0).
    std::string name = "C" + std::to_string(car_ids[car]);
    return car_bank_spec(name, part_names(), {{name + "01", 8, 4, 1, 2, std::vector<uint8_t>(32, 1)}});
}
ModelBankSpec bank18_spec() {
    std::vector<uint8_t> pixels(20000);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(i * 13 + 7);
    return {{"TRACK"}, {{"GROUND", 200, 100, 1, 2, pixels}}, {}};
}
ModelBankSpec bank28_spec() {
    std::vector<uint16_t> base(256, 0xFFFF);
    base[2] = 0x0843;
    return {{"WHEEL"}, {{"ST_0_1", 2, 2, 1, 3, {0xFF, 0xFF, 0xFF, 0xFF}}}, {{"BASEPAL", base}}};
}

class RaceCarsTest : public GameCodeThreadTest {
protected:
    void SetUp() override {
        GameCodeThreadTest::SetUp();
        boot_layout::write_arena(mem);
        mem.put_u32(ga::arena_high_mark, boot_layout::arena_top);
        mem.put_u32(ga::region_slot, uint32_t(-1));
        seed_deflate_tables(rdram);
        ozarur::create_mesg_queue(rdram, loaders::transfer_queue, 0x80022960, 8);
        mem.put_u16(ml::player_count, 1);
        mem.put_u8(ml::bank_count, 5);

        Cartridge cart;
        cart.add_file(mem, 18, model_bank_file(bank18_spec()));
        cart.add_file(mem, 28, model_bank_file(bank28_spec()));
        for (uint32_t c = 0; c < 2; ++c) cart.add_file(mem, car_ids[c] + 29, model_bank_file(car_spec(c)));
        cart.install();

        // Car bank entries on slots 10 and 11, whose directories were handed out at start-up.
        for (uint32_t i = 0; i < be::count; ++i) mem.put_u16(be::address(i) + be::car, 0xFFFF);
        for (uint32_t c = 0; c < 2; ++c) {
            const uint32_t e = be::address(c), s = ml::slot_address(10 + c);
            mem.put_u8(e + be::slot, uint8_t(10 + c));
            mem.put_u32(e + be::palette, mem.alloc(512));
            mem.put_u8(s + ml::slot::bank, uint8_t(3 + c));
            mem.put_u32(s + ml::slot::model_address, car_blocks[c]);
            mem.put_u32(s + ga::slot_size_word, 0x10000);
        }

        // Names and formats.
        mem.put_text(cmod::model_name_format, "%s%s");
        const std::vector<std::string> parts = part_names();
        for (uint32_t i = 0; i < 39; ++i) mem.put_u32(cmod::part_names + 4 * i, mem.new_text(parts[i]));
        for (uint32_t id : car_ids) {
            const uint32_t name = mem.new_text("C" + std::to_string(id));
            mem.put_u32(cmod::car_names + 4 * id, name);
            mem.put_u32(cp::car_id_names + 4 * id, name);
        }
        mem.put_text(cp::own_texture_format, "%s%d%d");
        mem.put_text(cp::pair_decal_format, "%s_%d_%d");
        mem.put_text(cp::odd_slot_format, "%s%d");
        mem.put_u32(cp::style_names + 4 * 2, mem.new_text("ST"));
        mem.put_text(cmod::base_palette_name, "BASEPAL");

        // Paint: areas 1..31 shaded (area 0), 33..63 flat (area 1), 100..115 free; colours.
        mem.put_bytes(cp::description_all, {1, 31, 0x22, 0, 33, 63, 0x43, 0, 100, 115, 0x10, 0, 1, 0, 0, 0});
        mem.put_u32(cp::colour_table + 4, 0xF801);
        mem.put_u32(cp::colour_table + 8, 0x07C1);
        mem.put_u32(cp::colour_table + 12, 0x003F);
        mem.put_f32(cp::smallest_scale, 0.1f);

        // The race: cars 0 and 1, paint styles 1 and 2, decal style 2, decal colour 3.
        for (uint32_t c = 0; c < 2; ++c) {
            const uint32_t r = car_record::address(c);
            mem.put_u16(r + car_record::car_active, 1);
            mem.put_bytes(r + 0x7EB, {1, 2, 2, 3});
            mem.put_u8(car_choice_record::address(c) + car_choice_record::car_id, uint8_t(car_ids[c]));
            mem.put_u32(cmod::car_object(c) + cmod::marker_batch, 0xABCD0000);
        }
        mem.put_u16(cm::wheel_model, wheel_model);
        mem.put_u16(cm::extra_part_model, extra_model);
        mem.put_u16(cm::effect_model, effect_model);
        mem.put_u16(cm::effect_instance_model, effect_instance_model);
        mem.put_u8(cmod::rim_indices + 0, 2);
        mem.put_u8(cmod::rim_indices + 1, 2);
        mem.put_u32(cmod::rim_textures + 8, rim_record);
        mem.put_u32(cmod::part_colour_a, part_colours[0]);
        mem.put_u32(cmod::part_colour_b, part_colours[1]);
        mem.put_f32(cmod::timer_game_time, 12.5f);
        mem.put_u16(cmod::common_textures + 12, 0xFFFF);   // shadow batches without an image
        mem.put_u16(cmod::common_textures + 14, 0xFFFF);
    }
    void TearDown() override {
        GameCodeThreadTest::TearDown();
        zarnik::set_rom_contents({});
    }
    // With `real_parts` the car parts set-up and the effect instances are the built routines;
    // otherwise fakes count them.
    void run_race(const std::function<void()>& before_load, bool real_parts = false);
    // Both cars' banks assigned and loaded by the loader thread and their parts attached, then
    // `body` on the game thread.
    void with_car_banks(const std::function<void(GameContext&)>& body);
    std::vector<uint8_t> own_texture(uint32_t car) {
        const std::string name = "C" + std::to_string(car_ids[car]) + "01";
        return mem.bytes(car_blocks[car] + bank_image_pixels(car_spec(car), name), 32);
    }
    int32_t instance(uint32_t car, uint32_t offset) { return mem.s16(cm::address(car) + offset + 2); }
    uint32_t model_of(int32_t i) { return mem.u16(ir::address(i) + ir::model); }

    FakeRoutine* parts_setup = nullptr;
    FakeRoutine* effects = nullptr;
    uint32_t next_effect = 1500;
    std::vector<uint8_t> bank18_block;
    uint32_t low_before = 0, high_before = 0, mark_before = 0;
};

void RaceCarsTest::with_car_banks(const std::function<void(GameContext&)>& body) {
    threads.create(1, 2, [&](uint32_t) {
        GameContext c = thread_context(1);
        ozarur::create_mesg_queue(rdram, ml::model_load_reply, mem.alloc(4), 1);
        ozarur::send_message(rdram, ml::model_load_reply, 0, 0);
        ozarur::create_thread(rdram, threads.thread_record(8), 8, 0x80077FE0, 0, threads.stack_top(8), 3);
        threads.adopt(threads.thread_record(8));
        ozarur::start_thread(rdram, threads.thread_record(8));

        const uint32_t done = mem.alloc(8);
        for (uint32_t car = 0; car < 2; ++car) {
            gamecode::set_args(&c, car, car_ids[car], done + car);
            car_bank_assign_80087E88(rdram, &c);
            EXPECT_EQ(c.gpr[reg::v0], 1);
            EXPECT_EQ(mem.u8(done + car), 1);
            gamecode::set_args(&c, car, car_ids[car], 3 + car);
            car_parts_attach_80086700(rdram, &c);
        }
        body(c);
        threads.park();
    });
    ozarur::start_thread(rdram, threads.thread_record(1));
    threads.finish();
}

// Bank 18 loaded after the cars' banks, then (after `before_load`) the race set-up.
void RaceCarsTest::run_race(const std::function<void()>& before_load, bool real_parts) {
    if (!real_parts) {
        parts_setup = &fakes.at(0x800837E0);
        effects = &fakes.at(0x80083454).does([this](uint8_t*, GameContext* c) { ozarur::set_gpr32(*c, reg::v0, next_effect++); });
    }
    with_car_banks([&](GameContext& c) {
        gamecode::set_args(&c, 18, 0);
        model_bank_load_80086A60(rdram, &c);
        const uint32_t slot18 = uint32_t(c.gpr[reg::v0]);
        const uint32_t block18 = mem.u32(ml::slot_address(slot18) + ml::slot::model_address);
        bank18_block = mem.bytes(block18, mem.u32(ml::slot_address(slot18) + ga::slot_size_word));
        low_before = mem.u32(ga::arena_low);
        high_before = mem.u32(ga::arena_high);
        mark_before = mem.u32(ga::arena_high_mark);
        before_load();

        race_cars_load_80086CA4(rdram, &c);

        EXPECT_EQ(mem.bytes(block18, uint32_t(bank18_block.size())), bank18_block);
    });
}

TEST_F(RaceCarsTest, TwoCarsBuiltInsideBank18ThenDrivenOneHundredTwentyFrames) {
    write_handling(mem, {.id = car_ids[0]});
    for (uint32_t c = 0; c < 2; ++c) mem.put_u8(car_record::address(c) + 0x7EA, uint8_t(car_ids[c]));
    run_race([] {}, true);
    // The arena is back, bank 28 gone, no region open.
    EXPECT_EQ(mem.u32(ga::arena_low), low_before);
    EXPECT_EQ(mem.u32(ga::arena_high), high_before);
    EXPECT_EQ(mem.u32(ga::arena_high_mark), mark_before);
    EXPECT_EQ(mem.s32(ga::region_slot), -1);
    gamecode::set_args(&ctx, 28);
    model_bank_slot_find_8008696C(rdram, &ctx);
    EXPECT_EQ(ctx.gpr[reg::v0], -1);

    const std::vector<uint16_t> shades = {0x0000, 0x0009, 0x0011, 0x001B, 0x0023, 0x002D, 0x0035, 0x003F};
    for (uint32_t car = 0; car < 2; ++car) {
        SCOPED_TRACE("car " + std::to_string(car));
        const uint32_t dir = 3 + car;
        // Instances: the root with part 0, every part under it with the part's model.
        const int32_t root = instance(car, cm::root);
        ASSERT_GE(root, 0);
        EXPECT_EQ(model_of(root), dir << 10 | 0);
        EXPECT_EQ(mem.u32(ir::address(root) + ir::flags) & 0xFFFF, cm::root_flags);
        for (uint32_t k = 0; k < cm::upper_part_count; ++k) EXPECT_EQ(model_of(instance(car, cm::upper_parts + 4 * k)), dir << 10 | (31 + 2 * k));
        for (uint32_t k = 0; k < cm::odd_part_count; ++k) EXPECT_EQ(model_of(instance(car, cm::odd_parts + 4 * k)), dir << 10 | (1 + 2 * k));
        for (uint32_t offset : {cm::odd_parts, cm::upper_parts + 12, cm::wheels + 4, cm::extra_parts}) {
            EXPECT_EQ(call(0x8005E650u).args(uint32_t(instance(car, offset))).run().v0_s32(), root) << offset;
        }
        EXPECT_EQ(call(0x8005E650u).args(uint32_t(root)).run().v0_s32(), -1);
        for (uint32_t w = 0; w < cm::wheel_count; ++w) {
            const int32_t wheel = instance(car, cm::wheels + 4 * w);
            EXPECT_EQ(model_of(wheel), wheel_model);
            const uint32_t t = mem.u32(ir::address(wheel) + ir::transform);
            EXPECT_EQ(mem.floats(t, 12), (std::vector<float>{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}));
        }
        EXPECT_EQ(mem.words(ir::address(instance(car, cm::wheels)) + ir::lod_images, 4), std::vector<uint32_t>(4, rim_record));
        for (uint32_t e = 0; e < 3; ++e) EXPECT_EQ(model_of(instance(car, cm::extra_parts + 4 * e)), extra_model);
        EXPECT_EQ(mem.words(ir::address(root) + ir::prim_color, 2), (std::vector<uint32_t>{part_colours[0], part_colours[1]}));

        // Painted palette in the car's palette record, which the root and two parts name.
        const uint32_t record = pr::address(car);
        const uint32_t palette = mem.u32(record + pr::palette);
        EXPECT_EQ(palette, mem.u32(be::address(car) + be::palette));
        EXPECT_EQ(mem.u16(palette + 2 * 0), 0xFFFFu);
        EXPECT_EQ(mem.u16(palette + 2 * 1), 0xF001u);
        EXPECT_EQ(mem.u16(palette + 2 * 2), 0x0001u);
        EXPECT_EQ(mem.u16(palette + 2 * 33), 0x0781u);
        for (uint32_t r = 0; r < 8; ++r) {
            EXPECT_EQ(mem.u16(palette + 2 * (100 + r)), shades[r]);
            EXPECT_EQ(mem.u16(palette + 2 * (108 + r)), shades[r]);
        }
        for (uint32_t part : {cm::root, cm::upper_parts, cm::odd_parts + 8}) {
            EXPECT_EQ(mem.u32(ir::address(instance(car, part)) + ir::palette_record), record);
        }
        EXPECT_EQ(mem.u8(cp::painted_flags + car), 1);

        // Decal ST_0_1 (2 x 2, shade and coverage 15) at the corner of slot 0's texture: mode 0
        // with luminance 255 takes table entry 0xFF, free entry 7: palette index 107.
        const uint32_t pixels = car_blocks[car] + bank_image_pixels(car_spec(car), "C" + std::to_string(car_ids[car]) + "01");
        EXPECT_EQ(mem.bytes(pixels, 8), (std::vector<uint8_t>{107, 107, 1, 1, 1, 1, 1, 1}));
        EXPECT_EQ(mem.bytes(pixels + 8, 8), (std::vector<uint8_t>{107, 107, 1, 1, 1, 1, 1, 1}));
        EXPECT_EQ(mem.bytes(pixels + 16, 16), std::vector<uint8_t>(16, 1));

        // The car object: shadow batch, callback, clock; no second batch in a one-player race.
        const uint32_t object = cmod::car_object(car);
        const uint32_t batch = mem.u32(object + cmod::shadow_batch);
        EXPECT_GE(batch, 0x80ACA000u);
        EXPECT_EQ(mem.u32(object + cmod::shadow_callback), cmod::shadow_step);
        EXPECT_EQ(mem.u32(object + cmod::shadow_car), car);
        EXPECT_EQ(mem.f32(object + cmod::shadow_clock), 12.5f);
        EXPECT_EQ(mem.u32(object + cmod::marker_batch), 0xABCD0000u);
        EXPECT_EQ(mem.s16(object + cmod::built), 1);
        // Effect instances: 48 without a parent, then one under the root, each on a fresh transform.
        for (uint32_t e = 0; e < cm::effect_instance_count; ++e) {
            const int32_t i = instance(car, cm::effect_instances + 4 * e);
            ASSERT_GE(i, 0) << e;
            EXPECT_EQ(model_of(i), effect_instance_model);
            EXPECT_EQ(mem.u32(ir::address(i) + ir::flags) & cm::effect_instance_flags, cm::effect_instance_flags);
            EXPECT_EQ(call(0x8005E650u).args(uint32_t(i)).run().v0_s32(), -1);
        }
        const int32_t effect = instance(car, cm::effect);
        EXPECT_EQ(model_of(effect), effect_model);
        EXPECT_EQ(call(0x8005E650u).args(uint32_t(effect)).run().v0_s32(), root);
        EXPECT_NE(mem.u32(ir::address(effect) + ir::transform), mem.u32(ir::address(instance(car, cm::effect_instances)) + ir::transform));

        // Part entries of the car object record, from the car model record.
        EXPECT_EQ(mem.s32(object + 0x108 + 28 * 17 + 0x08), root);
        EXPECT_EQ(mem.u32(object + 0x108 + 28 * 17 + 0x18), 0x8005BFD8u);
        for (uint32_t w = 0; w < 4; ++w) {
            EXPECT_EQ(mem.s32(object + 0x108 + 28 * (5 + w) + 0x08), instance(car, cm::wheels + 4 * w));
            EXPECT_EQ(mem.u32(object + 0x108 + 28 * (5 + w) + 0x10), w);
        }
        EXPECT_EQ(mem.s32(object + 0x108 + 28 * 16 + 0x08), instance(car, 0x3C));
        EXPECT_EQ(mem.u32(ir::address(instance(car, 0x3C)) + ir::flags) & 0x700, 0u) << "shown";
        EXPECT_EQ(mem.u32(object + 0x108 + 28 * 2 + 0x18), 0x80059880u);
    }

    // Car 0 placed and driven for 120 frames, its wheel 0 marking for the first second: the
    // entries' callbacks run every frame (faked here: each is a game routine of its own), one
    // straight mark is laid, then fades from 0xC0 and is freed between frames 118 and 119.
    const uint32_t car = car_record::address(0), object = cmod::car_object(0);
    mem.record(car).u16(0x7E0, 0).u16(0x7E2, 0).u8(0x7E8, 1).u16(0x6C8, 0xFFFF);
    mem.put_floats(car + 0x6E4, {1, 0, 0, 0, 1, 0, 0, 0, 1});
    mem.put_floats(car + 0x6D8, {0, 2, 0});
    run(car_handling_setup_8008DBA0, car);
    run(car_place_at_start_8008C9A8, car);
    EXPECT_EQ(mem.floats(object, 3), (std::vector<float>{0, 2, 0}));
    mem.put_u32(0x80023358, 1000);
    mem.put_f32(0x800CFA10, 33333.0f);
    mem.put_u16(0x80113F50, 0xFFFF);   // marks drawn untextured
    mem.put_f32(0x800CF9FC, 0.25f);     // the marks' lift
    mem.put_f32(0x800CFA00, 1.0f);      // the squared length that fixes a mark's direction
    run(effects_reset_800831CC);        // as the scene set-up does before a race
    // Each entry callback and how many entries of a car name it.
    const std::map<uint32_t, uint32_t> entries_per_car = {{0x800599A0u, 1}, {0x80059880u, 1}, {0x80059760u, 1},
                                                          {0x80059628u, 1}, {0x8005A598u, 4}, {0x80059D24u, 1},
                                                          {0x8005DC98u, 5}, {0x8005CFB0u, 1}, {0x8005BFD8u, 1}};
    std::map<uint32_t, FakeRoutine*> callbacks;
    for (const auto& [a, n] : entries_per_car) callbacks[a] = &fakes.at(a);
    const uint32_t state = 0x80110058, free_list = 0x800C5668, active = 0x800C566C;
    auto length = [this](uint32_t head) {
        uint32_t n = 0;
        for (uint32_t node = mem.u32(head); node != 0; node = mem.u32(node + 4)) ++n;
        return n;
    };
    uint32_t node = 0, quad = 0;
    std::vector<uint32_t> alphas;
    for (int frame = 0; frame < 120; ++frame) {
        write_marking_frame(mem, 0, frame, 10.0f);
        run(car_object_frame_80082D14, 0u);
        run(car_object_frame_80082D14, 1u);
        run(effects_frame_update_80083228);
        if (frame == 0) {
            node = mem.u32(state);
            ASSERT_NE(node, 0u);
            quad = mem.u32(node + 0x0C);
            EXPECT_EQ(mem.u16(quad + 2), 0x203u);
        }
        if (frame < 30) {
            ASSERT_EQ(mem.u32(state), node) << "one straight segment, frame " << frame;
        }
        if (frame >= 30 && frame < 119) {
            ASSERT_EQ(mem.u32(active), node) << "fading, frame " << frame;
            alphas.push_back(mem.u32(quad + 8 + 0x10) & 0xFF);
        }
    }
    EXPECT_EQ(mem.floats(node + 0x10, 3), (std::vector<float>{-2, 0, (4 + 18.5f) / 2}));
    EXPECT_EQ(alphas.front(), 192u - 2);
    EXPECT_EQ(alphas.back(), 2u);
    EXPECT_EQ(mem.u32(active), 0u);
    EXPECT_EQ(length(free_list), 100u);
    EXPECT_EQ(mem.u16(quad), 0u);
    for (const auto& [a, n] : entries_per_car) EXPECT_EQ(callbacks[a]->count(), 2 * 120 * n) << std::hex << a;
    EXPECT_EQ(callbacks[0x8005BFD8u]->call(0).a(0), object + 0x108 + 28 * 17);
}

// Two cars on one bank directory: the second keeps its textures as loaded (the first car's
// stamping serves both in the game), but gets its own palette.
TEST_F(RaceCarsTest, CarsSharingABankGetOneStamping) {
    run_race([this] { mem.put_u16(be::car_directories + 2, 3); });
    EXPECT_EQ(own_texture(0)[0], 107);
    EXPECT_EQ(own_texture(1), std::vector<uint8_t>(32, 1));
    EXPECT_EQ(mem.u16(mem.u32(pr::address(1) + pr::palette) + 2), 0xF001u);
}

// With the single-car flag set only car 0 is built, whatever car 1's record says.
TEST_F(RaceCarsTest, TheSingleCarFlagBuildsCarZeroOnly) {
    mem.put_u32(cm::address(1), 0x12345678);
    run_race([this] { mem.put_u8(car_build::single_car_flag, 1); });
    EXPECT_EQ(parts_setup->count(), 1u);
    EXPECT_EQ(mem.u32(cm::address(1)), 0x12345678u);
    EXPECT_EQ(mem.u32(cmod::car_object(1) + cmod::shadow_callback), 0u);
    EXPECT_GE(instance(0, cm::root), 0);
}

// A front-end preview of car 0 (the screen's mode): fixed transforms, no paint and no extra parts,
// its own slot texture copied unpainted into the first free pool entry's buffer, shown in view 1
// without its upper parts, wheels placed on the given row, and the turning body in its alternate
// part entry. With every pool entry busy the car keeps its old texture set.
TEST_F(RaceCarsTest, APreviewCarIsBuiltUnpaintedWithItsOwnTextures) {
    const uint32_t transforms = mem.alloc(48 * 8);
    mem.put_u32(cmod::car_transforms, transforms);
    mem.put_u32(cp::car_id_names, mem.new_text("C3"));   // preview 0 shows car id 0: bank C3 here
    const uint32_t data = mem.alloc(0x100);
    mem.put_u32(cmod::car_type_data, data);
    mem.put_floats(data + 0x7C, {0.5f, 0.25f, 2.0f});
    mem.put_f32(cmod::front_wheel_scales + 484 * 1, 1.5f);
    namespace ts = car_texture_set_record;
    mem.put_u8(ts::pool_entry_address(0) + ts::pool_in_use, 1);
    const uint32_t buffer = mem.alloc(24 * 2048);
    mem.put_u32(ts::pool_entry_address(1) + ts::pool_buffer, buffer);
    mem.put_bytes(buffer + 2048, {9, 9});
    FakeRoutine& paint = fakes.at(0x8008582C);

    with_car_banks([&](GameContext&) {
        mem.put_u32(cp::game_mode, 2);   // the front end's
        call(car_preview_build_80087A8C).reg(reg::s1, 0u).caller_word(4, 1u).caller_word(8, 2u).run();
    });

    EXPECT_EQ(paint.count(), 0u);
    const int32_t root = instance(0, cm::root);
    ASSERT_GE(root, 0);
    EXPECT_EQ(model_of(root), 3u << 10);
    EXPECT_EQ(mem.u32(ir::address(root) + ir::transform), transforms);
    EXPECT_EQ(mem.u32(ir::address(root) + ir::flags) & 0x700, 0u);
    for (uint32_t k = 0; k < cm::upper_part_count; ++k) {
        const uint32_t part = ir::address(instance(0, cm::upper_parts + 4 * k));
        EXPECT_EQ(mem.u32(part + ir::flags) & 0x780, 0x280u) << k;   // shared identity, hidden in view 1
        EXPECT_EQ(mem.u32(part + ir::transform), cm::identity_transform);
    }
    EXPECT_EQ(mem.words(cm::address(0) + cm::extra_parts, 3), std::vector<uint32_t>(3, 0xFFFFFFFF));
    const uint32_t wheel = mem.u32(ir::address(instance(0, cm::wheels)) + ir::transform);
    EXPECT_EQ(wheel, transforms + 48);
    EXPECT_EQ(mem.floats(wheel, 12), (std::vector<float>{1.5f, 0, 0, 0, 1.5f, 0, 0, 0, 1.5f, 0.5f, 1.5f, 2.0f}));

    const uint32_t set = ts::address(0);
    EXPECT_EQ(mem.u32(set + ts::pool_entry), ts::pool_entry_address(1));
    EXPECT_EQ(mem.u8(ts::pool_entry_address(1) + ts::pool_in_use), 1);
    for (uint32_t i = 0; i < 24; ++i) ASSERT_EQ(mem.u32(set + ts::decal_buffers + 4 * i), buffer + 2048 * i);
    EXPECT_EQ(mem.bytes(buffer, 32), std::vector<uint8_t>(32, 1));
    EXPECT_EQ(mem.u8(buffer + 32), 0u);
    EXPECT_EQ(mem.bytes(buffer + 2048, 2), (std::vector<uint8_t>{9, 9})) << "slot 1 has no texture: untouched";
    EXPECT_EQ(own_texture(0), std::vector<uint8_t>(32, 1)) << "the bank's texture stays unpainted";

    const uint32_t entry = 0x8017C9C0;
    EXPECT_EQ(mem.s32(entry + 0x08), instance(0, 0x3C));
    EXPECT_EQ(mem.u32(entry + 0x18), 0x8005CFB0u);

    // Car 1 with all six entries busy: its texture set stays as it was.
    for (uint32_t p = 0; p < 6; ++p) mem.put_u8(ts::pool_entry_address(p) + ts::pool_in_use, 1);
    mem.put_u32(ts::address(1) + ts::pool_entry, 0x12345678);
    call(car_preview_build_80087A8C).reg(reg::s1, 1u).caller_word(4, 1u).caller_word(8, 2u).run();
    EXPECT_EQ(mem.u32(ts::address(1) + ts::pool_entry), 0x12345678u);
    EXPECT_GE(instance(1, cm::root), 0);
}

} // namespace
} // namespace gamecode::testing

namespace gamecode::testing {
namespace {

namespace cm2 = gamecode::car_model_record;

// One car's instances as the build links them, on part row 0 (models 0x800 + part).
class CarVisualStateTest : public GameCodeTest {
protected:
    void SetUp() override {
        GameCodeTest::SetUp();
        parts = add_car_instances(tree, mem, 0x400, true);
        write_car_model_record(mem, 0, parts);
        for (uint32_t i = 0; i < 39; ++i) mem.put_u16(gamecode::car_models::part_models + 2 * i, uint16_t(0x800 + i));
        for (uint32_t g = 0; g < 5; ++g) {
            mem.put_u32(0x800CE188 + 4 * g, 1u << (4 + g));   // group g: state bit 4 + g
            mem.put_u8(0x800CE180 + g, uint8_t(4 + g));
        }
        mem.put_u16(0x8010D1EA, 0x777);
        mem.put_u16(0x8010D1EC, 0x778);
        mem.put_u16(cm2::wheel_model, 0x779);
        mem.put_u16(0x800D1FB0 + 0x10, 2);   // the reader thread is running
        mem.put_u32(gamecode::car_models::rim_textures + 4 * 6, 0x80F7E000);
        mem.put_u8(gamecode::car_models::rim_indices + 5, 6);
        mem.put_u8(gamecode::car_models::rim_indices + 22, 6);
        mem.put_u8(gamecode::car_models::rim_indices + 20, 6);
    }
    uint32_t object_state() { return mem.u32(gamecode::car_models::car_object(0) + 0xE4); }
    void set_state(uint32_t bits) {
        mem.put_u32(gamecode::car_models::car_object(0) + 0xE4, bits);
        mem.put_u32(car_record::address(0) + car_record::status_flags, bits);
    }
    uint32_t model(int32_t instance) { return mem.u16(instance_record::address(instance) + instance_record::model); }
    uint32_t marks(int32_t instance) { return mem.u32(instance_record::address(instance) + instance_record::flags) & 0x700; }
    InstanceTree tree{mem};
    CarModelInstances parts;
};

TEST_F(CarVisualStateTest, PartsFollowTheStateBitsOnlyWithTheFullFlag) {
    set_state(1u << 5);   // group 1 takes its second part
    run(car_visual_state_set_80087290, 0u, 5u, 0u);
    EXPECT_EQ(model(parts.root), 0x800u);
    EXPECT_EQ(mem.u32(gamecode::car_models::car_object(0) + 0xF0), uint32_t(parts.root));
    EXPECT_EQ(model(parts.upper_parts[0]), 0x800u + 31);
    EXPECT_EQ(model(parts.upper_parts[1]), 0x800u + 33);
    EXPECT_EQ(model(parts.wheels[2]), 0x779u);
    EXPECT_EQ(mem.u32(instance_record::address(parts.wheels[0]) + instance_record::lod_images), 0x80F7E000u);
    for (uint32_t g = 0; g < 5; ++g) {
        EXPECT_EQ(model(parts.odd_parts[g]), 0x800u + 2 * g + 1);
        EXPECT_EQ(model(parts.odd_parts[5 + g]), 0x800u + 2 * g + 11);
        EXPECT_EQ(model(parts.odd_parts[10 + g]), 0x800u + 2 * g + 21);
    }
    EXPECT_EQ(marks(parts.root), 0u);
    EXPECT_EQ(marks(parts.upper_parts[3]), 0x300u);   // detail mode 0: upper parts hidden
    EXPECT_EQ(marks(parts.wheels[0]), 0u);

    run(car_visual_state_set_80087290, 0u, 5u, 1u);
    EXPECT_EQ(model(parts.odd_parts[1]), 0x800u + 4);
    EXPECT_EQ(model(parts.odd_parts[6]), 0x800u + 14);
    EXPECT_EQ(model(parts.odd_parts[11]), 0x800u + 24);
    EXPECT_EQ(model(parts.odd_parts[0]), 0x800u + 1);
    EXPECT_EQ(marks(parts.wheels[0]), 0x300u);   // detail below 2 with the full flag
    EXPECT_EQ(marks(parts.odd_parts[14]), 0x300u);
}

TEST_F(CarVisualStateTest, CarIds22And20SetTheirStateBits) {
    run(car_visual_state_set_80087290, 0u, 22u, 1u);
    EXPECT_EQ(model(parts.root), 0x777u);
    EXPECT_EQ(object_state() & 0x10, 0x10u);
    EXPECT_EQ(mem.u32(car_record::address(0) + car_record::status_flags) & 0x10, 0x10u);
    EXPECT_EQ(marks(parts.upper_parts[0]), 0x300u);
    EXPECT_EQ(marks(parts.root), 0u);
    // Another car id clears bit 0x10 again, unless the mode byte's rule keeps it.
    mem.put_u8(car_choice_record::address(0) + car_choice_record::mode, 8);
    mem.put_u8(0x800D401C, 1);
    run(car_visual_state_set_80087290, 0u, 5u, 1u);
    EXPECT_EQ(object_state() & 0x10, 0x10u);
    mem.put_u8(0x800D401C, 0);
    run(car_visual_state_set_80087290, 0u, 5u, 1u);
    EXPECT_EQ(object_state() & 0x10, 0u);
    // Car id 20 sets 0x200000 whatever the flag.
    run(car_visual_state_set_80087290, 0u, 20u, 0u);
    EXPECT_EQ(object_state() & 0x200000, 0x200000u);
}

TEST_F(CarVisualStateTest, ReleaseHidesTheTreeAndLeavesCallbackEntriesToTheirCallbacks) {
    const uint32_t object = gamecode::car_models::car_object(0);
    mem.put_u32(object + 0xF0, uint32_t(parts.root));
    for (uint32_t j = 0; j < 18; ++j) mem.put_u32(object + 0x108 + 28 * j + 0x08, uint32_t(-1));
    mem.put_u32(object + 0x108 + 0x08, uint32_t(parts.wheels[0]));
    mem.put_u32(object + 0x108 + 28 + 0x08, uint32_t(parts.wheels[1]));
    mem.put_u32(object + 0x108 + 28 + 0x18, 0x80F7D000);
    FakeRoutine& callback = fakes.at(0x80F7D000);
    run(car_parts_release_8008718C, 0u);
    EXPECT_EQ(marks(parts.root), 0x300u);
    EXPECT_EQ(marks(parts.wheels[0]), 0x300u);
    EXPECT_EQ(mem.s32(object + 0x108 + 0x08), -1);
    ASSERT_EQ(callback.count(), 1u);
    EXPECT_EQ(callback.last().a(0), object + 0x108 + 28);
    EXPECT_EQ(callback.last().a(1), 0u);
    EXPECT_EQ(mem.s32(object + 0x108 + 28 + 0x08), parts.wheels[1]);
}

TEST_F(CarVisualStateTest, WheelsPlacedFromTheCarTypeWithTheirScales) {
    const uint32_t data = mem.alloc(0x100);
    mem.put_u8(gamecode::car_models::car_types + 5, 2);
    mem.put_u32(gamecode::car_models::car_type_data + 8, data);
    for (uint32_t w = 0; w < 4; ++w) mem.put_floats(data + 0x7C + 12 * w, {float(w), 0.5f * float(w), -float(w)});
    // Row 1: front wheels exactly 1.0, rear ones 0.999 and 2.0.
    const uint32_t row = 1, car = 5;
    mem.put_f32(gamecode::car_models::front_wheel_scales + 484 * row + 4 * car, 1.0f);
    mem.put_f32(gamecode::car_models::rear_wheel_scales + 484 * row + 4 * car, 0.999f);
    InstanceTree tree5(mem);
    CarModelInstances p5 = add_car_instances(tree5, mem, 0x500, true);
    write_car_model_record(mem, car, p5);
    call(car_wheels_place_800878C8).args(car).reg(reg::s3, row).run();
    for (uint32_t w = 0; w < 4; ++w) {
        const uint32_t t = mem.u32(instance_record::address(p5.wheels[w]) + instance_record::transform);
        const float s = w < 2 ? 1.0f : 0.999f;
        EXPECT_EQ(mem.floats(t, 12), (std::vector<float>{s, 0, 0, 0, s, 0, 0, 0, s, float(w), 0.5f * float(w) + 1.25f, -float(w)}))
            << w;
    }
}

} // namespace
} // namespace gamecode::testing
