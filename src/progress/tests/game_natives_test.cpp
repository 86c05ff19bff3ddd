#include "vessik/progress/game_natives.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "ozarur/game_memory.hpp"
#include "temp_data_folder.hpp"
#include "testsupport/native_bench.hpp"
#include "vessik/progress/collectibles.hpp"
#include "vessik/progress/player_records.hpp"
#include "vessik/progress/records.hpp"
#include "zarnik/game_heap.hpp"

namespace {

using ozarur::game_byte;
using ozarur::game_float;
using ozarur::game_half;
using ozarur::game_word;
using ozarur::GameContext;
using ozarur::set_gpr32;
namespace reg = ozarur::reg;

const std::vector<testsupport::NativeEntry> progress_natives = {
#include "native_names.inc"
};


constexpr uint32_t nodes = 0x80300000;

class ProgressNatives : public ::testing::Test {
protected:
    void SetUp() override {
        rdram = testsupport::bench_memory();
        std::memset(rdram, 0, testsupport::bench_memory_size);
        vessik::progress::reset_game_natives();
        ozarur::reset_context(context);
        set_gpr32(context, reg::sp, 0x80380000);
        game_word(rdram, 0x8010D390) = nodes;
    }
    void TearDown() override { vessik::progress::reset_game_natives(); }

    // A collision tree whose node 0 carries `flags`; node 1 (the leaf) covers x -5..0, z 2..7
    // and marks its quadrants `quadrant_bits`.
    uint32_t set_up_tree(uint8_t flags, uint8_t quadrant_bits) {
        game_byte(rdram, nodes + 2) = flags;
        uint32_t leaf = nodes + 20;
        game_byte(rdram, leaf + 3) = quadrant_bits;
        game_half(rdram, leaf + 4) = uint16_t(-5);
        game_half(rdram, leaf + 6) = 0;
        game_half(rdram, leaf + 8) = 2;
        game_half(rdram, leaf + 10) = 7;
        return leaf;
    }

    uint8_t* rdram = nullptr;
    GameContext context{};
};

TEST_F(ProgressNatives, FeatureOffAnswers) {
    std::map<std::string, testsupport::NativeAnswer> answers = {
        {"ghost_car_count_adjust", {0, [](uint8_t*, GameContext& c) { set_gpr32(c, reg::v0, ozarur::arg_u32(c, reg::a0)); }}},
    };
    std::set<std::string> apart = {
        "collision_ext_list_expand", "collision_ext_midpoints", "collision_ext_cell_coords",
        "collision_ext_list_offset_probe", "collision_ext_list_offset_wheel", "collision_ext_list_offset_body",
        "extended_collision_coordinate_hook", "extended_collision_list_hook", "track_section_size_hook",
        "records_redirect_slot_camera_list", "records_redirect_slot_camera_entry", "records_object_list_extend",
        "profile_records_reset",
        // Other forms.
        "records_redirect_slot", "records_redirect_slot_ground_probe", "records_redirect_slot_wheel_probe",
        "records_redirect_slot_body_point", "records_slot_address",
    };
    testsupport::check_natives(progress_natives, answers, apart);
}

TEST_F(ProgressNatives, TheGamesOwnCollisionDataIsLeftAlone) {
    uint32_t leaf = set_up_tree(0, 0xF0);
    set_gpr32(context, reg::v0, leaf);
    set_gpr32(context, reg::a0, leaf);
    set_gpr32(context, reg::t8, 1);
    set_gpr32(context, reg::v1, 0x1234);
    set_gpr32(context, reg::a3, 0x1234);
    set_gpr32(context, reg::t0, 0x80301000);
    set_gpr32(context, reg::t3, 0x4321);
    GameContext before = context;
    EXPECT_EQ(collision_ext_list_expand(rdram, &context), 0);
    for (auto* native : {collision_ext_midpoints, collision_ext_cell_coords, collision_ext_list_offset_probe,
                         collision_ext_list_offset_wheel, collision_ext_list_offset_body,
                         extended_collision_coordinate_hook, extended_collision_list_hook, track_section_size_hook}) {
        native(rdram, &context);
    }
    EXPECT_EQ(std::memcmp(&before, &context, sizeof context), 0);
    // No tree loaded at all.
    game_word(rdram, 0x8010D390) = 0;
    EXPECT_EQ(collision_ext_list_expand(rdram, &context), 0);
    track_section_size_hook(rdram, &context);
    EXPECT_EQ(std::memcmp(&before, &context, sizeof context), 0);
}

TEST_F(ProgressNatives, PlainCellListsExpandHintFirst) {
    set_up_tree(0x20, 0);
    const uint32_t list = 0x80302001;  // lists are not aligned
    const uint32_t out = 0x80303000;
    const std::vector<uint16_t> indices = {10, 7, 9000, 7};
    for (uint32_t i = 0; i < indices.size(); i++) {
        game_byte(rdram, list + 2 * i) = uint8_t(indices[i] >> 8);
        game_byte(rdram, list + 2 * i + 1) = uint8_t(indices[i]);
    }
    struct Case { int32_t hint; std::vector<uint16_t> out; };
    for (const Case& c : std::vector<Case>{{9000, {9000, 7, 7, 10}}, {-1, {7, 9000, 7, 10}}, {7, {7, 7, 9000, 10}}}) {
        set_gpr32(context, reg::a0, uint32_t(indices.size()));
        set_gpr32(context, reg::a1, out);
        set_gpr32(context, reg::a2, list);
        set_gpr32(context, reg::t0, uint32_t(c.hint));
        ASSERT_EQ(collision_ext_list_expand(rdram, &context), 1);
        for (uint32_t i = 0; i < c.out.size(); i++) EXPECT_EQ(game_half(rdram, out + 2 * i), c.out[i]) << c.hint << " " << i;
        uint32_t at_front = uint32_t(std::count(c.out.begin(), c.out.end(), uint16_t(c.hint)));
        EXPECT_EQ(ozarur::arg_u32(context, reg::v0), out + 2 * at_front - 2);
        EXPECT_EQ(ozarur::arg_u32(context, reg::a0), 0u);
        EXPECT_EQ(ozarur::arg_u32(context, reg::a1), out + 2 * at_front);
        EXPECT_EQ(ozarur::arg_u32(context, reg::a2), list + 8);
    }
}

TEST_F(ProgressNatives, ExtendedTracksUseExactCellsAndWideListOffsets) {
    uint32_t leaf = set_up_tree(0x80, 0x20);
    set_gpr32(context, reg::a0, leaf);
    set_gpr32(context, reg::t4, 99);
    set_gpr32(context, reg::t7, 99);
    collision_ext_midpoints(rdram, &context);
    EXPECT_EQ(int32_t(context.gpr[reg::t4]), -2);  // (-5 + 0) / 2 toward zero, not -3
    EXPECT_EQ(int32_t(context.gpr[reg::t7]), 4);

    const uint32_t point = 0x80301000;
    game_float(rdram, point) = -2.5f;
    game_float(rdram, point + 8) = 7.99f;
    set_gpr32(context, reg::t0, point);
    collision_ext_cell_coords(rdram, &context);
    EXPECT_EQ(int32_t(context.gpr[reg::a1]), -3);
    EXPECT_EQ(int32_t(context.gpr[reg::a2]), 7);
    uint32_t sp = ozarur::arg_u32(context, reg::sp);
    game_float(rdram, sp + 0xCC) = -40000.5f;  // kept as s16, as the game takes it
    game_float(rdram, sp + 0xD4) = 3.0f;
    extended_collision_coordinate_hook(rdram, &context);
    EXPECT_EQ(int32_t(context.gpr[reg::a1]), int32_t(int16_t(-40001)));
    EXPECT_EQ(int32_t(context.gpr[reg::a2]), 3);

    // Wide list offsets by the extension bits, for the marked quadrant only.
    const uint32_t header = 0x80304000;
    const uint32_t cell_lists = 0x80310000;
    const uint32_t vertex_lists = 0x80305000;
    game_word(rdram, 0x80112448) = header;
    game_word(rdram, 0x8011187C) = cell_lists;
    game_word(rdram, 0x80111930) = vertex_lists;
    game_half(rdram, header + 8) = 0x40;   // end of the cell lists' own offset table
    game_half(rdram, header + 10) = 0x21;  // end of the vertex lists
    const uint32_t v = 3;
    auto put_be32 = [&](uint32_t address, uint32_t value) {
        for (uint32_t i = 0; i < 4; i++) game_byte(rdram, address + i) = uint8_t(value >> (24 - 8 * i));
    };
    // Bits 7 and 6: the u32 ending 4v bytes before E = cell lists + (flags & 0x1F) << 16 + 0x40.
    put_be32(cell_lists + 0x10000 + 0x40 - 4 * v - 4, 0x00123456);
    // Bit 6 alone: a table after the vertex lists, from the header.
    uint32_t table = (vertex_lists + 0x21 - header + 3) & ~3u;
    put_be32(header + 4 * v + table, 0x00ABCDEF);
    struct Case { uint8_t flags; uint32_t quadrant; uint32_t out; };
    for (Case c : std::vector<Case>{{0x80, 1, v + 0x10000}, {0xC1, 1, 0x00123456}, {0x40, 1, 0x00ABCDEF},
                                    {0x00, 1, v}, {0xC1, 0, v}}) {
        game_byte(rdram, nodes + 2) = c.flags;
        for (auto [native, r] : std::vector<std::pair<ozarur::GameFunction*, int>>{
                 {collision_ext_list_offset_probe, reg::v1}, {collision_ext_list_offset_wheel, reg::a3},
                 {collision_ext_list_offset_body, reg::v1}, {extended_collision_list_hook, reg::v1}}) {
            set_gpr32(context, reg::v0, leaf);
            set_gpr32(context, reg::t8, c.quadrant);
            set_gpr32(context, r, v);
            native(rdram, &context);
            EXPECT_EQ(ozarur::arg_u32(context, r), c.out) << std::hex << int(c.flags) << " q" << c.quadrant;
        }
    }

    // The last track section's size gets its high part from the same byte.
    game_byte(rdram, nodes + 2) = 0x83;
    set_gpr32(context, reg::t3, 0x7FFF1234);
    track_section_size_hook(rdram, &context);
    EXPECT_EQ(ozarur::arg_u32(context, reg::t3), 0x31234u);
}

TEST_F(ProgressNatives, ExtensionEdgeCasesAndTheSelfTestSwitch) {
    uint32_t leaf = set_up_tree(0x85, 0x10);
    set_gpr32(context, reg::t3, 0x1234);
    track_section_size_hook(rdram, &context);
    EXPECT_EQ(ozarur::arg_u32(context, reg::t3), 0x51234u);

    game_half(rdram, leaf + 4) = uint16_t(-3);  // bounds -3 and 0: the extended split is at -1
    set_gpr32(context, reg::a0, leaf);
    collision_ext_midpoints(rdram, &context);
    EXPECT_EQ(int32_t(context.gpr[reg::t4]), -1);

    const uint32_t point = 0x80301000;
    set_gpr32(context, reg::t0, point);
    for (auto [x, cell] : {std::pair{-0.5f, -1}, {-2.0f, -2}}) {
        game_float(rdram, point) = x;
        collision_ext_cell_coords(rdram, &context);
        EXPECT_EQ(int32_t(context.gpr[reg::a1]), cell) << x;
    }
    // Switched off, the game's own cells and midpoints stand.
    vessik::progress::collision_extension_off(true);
    GameContext before = context;
    collision_ext_cell_coords(rdram, &context);
    collision_ext_midpoints(rdram, &context);
    extended_collision_coordinate_hook(rdram, &context);
    vessik::progress::collision_extension_off(false);
    EXPECT_EQ(std::memcmp(&before, &context, sizeof context), 0);

    // Entry 0 of the leaf: 7 reads 65543 while its bit is set, 7 once it is clear.
    game_half(rdram, leaf + 12) = 7;
    game_byte(rdram, nodes + 2) = 0x80;
    EXPECT_EQ(vessik::progress::collision_child_index(rdram, leaf, 0), 65543u);
    game_byte(rdram, leaf + 3) = 0;
    EXPECT_EQ(vessik::progress::collision_child_index(rdram, leaf, 0), 7u);
    // Bits 7 and 6: entry value 0 reads the extended list area's last word.
    const uint32_t header = 0x80304000, lists = 0x80310000;
    game_word(rdram, 0x80112448) = header;
    game_word(rdram, 0x8011187C) = lists;
    game_half(rdram, header + 8) = 0x40;
    game_byte(rdram, leaf + 3) = 0x10;
    game_half(rdram, leaf + 12) = 0;
    game_byte(rdram, nodes + 2) = 0xC1;
    for (uint32_t i = 0; i < 4; i++) game_byte(rdram, lists + 0x10040 - 4 + i) = uint8_t(0xA0 + i);
    EXPECT_EQ(vessik::progress::collision_child_index(rdram, leaf, 0), 0xA0A1A2A3u);
    EXPECT_EQ(vessik::progress::collision_list_block(3), 0x80E1F000u);
}

TEST_F(ProgressNatives, ProbeListsMoveToTheRecordBlocksOnlyFromTheirOwnStackPlace) {
    EXPECT_EQ(records_slot_address(0), 0x80E1EA00u);
    EXPECT_EQ(records_slot_address(3), 0x80E1F000u);
    const uint32_t sp = ozarur::arg_u32(context, reg::sp);
    using Redirect = void(uint8_t*, GameContext*, int64_t*);
    struct Case { Redirect* native; uint32_t offset; uint32_t block; };
    for (Case c : std::vector<Case>{{records_redirect_slot_ground_probe, 148, 0},
                                    {records_redirect_slot_wheel_probe, 164, 1},
                                    {records_redirect_slot_body_point, 244, 2}}) {
        for (int r : {reg::a1, reg::s4}) {
            set_gpr32(context, r, sp + c.offset);
            c.native(rdram, &context, &context.gpr[r]);
            EXPECT_EQ(context.gpr[r], int64_t(int32_t(0x80E1EA00 + 512 * c.block))) << c.offset;
            set_gpr32(context, r, sp + c.offset + 2);
            c.native(rdram, &context, &context.gpr[r]);
            EXPECT_EQ(ozarur::arg_u32(context, r), sp + c.offset + 2);
        }
    }
    for (auto [native, r] : std::vector<std::pair<ozarur::GameFunction*, int>>{
             {records_redirect_slot_camera_list, reg::a1}, {records_redirect_slot_camera_entry, reg::s5}}) {
        set_gpr32(context, r, sp + 264);
        native(rdram, &context);
        EXPECT_EQ(ozarur::arg_u32(context, r), 0x80E1F000u);
        set_gpr32(context, r, sp + 260);
        native(rdram, &context);
        EXPECT_EQ(ozarur::arg_u32(context, r), sp + 260);
    }
    // Only the low word counts, as the game compares 32-bit addresses.
    context.gpr[reg::t0] = int64_t(0x1234'0000'0000'0000ll) | (sp + 40);
    records_redirect_slot(rdram, &context, &context.gpr[reg::t0], 40, 5);
    EXPECT_EQ(ozarur::arg_u32(context, reg::t0), 0x80E1EA00u + 512 * 5);
}

TEST_F(ProgressNatives, RecordsScreenGetsItsFortyFirstObject) {
    ASSERT_TRUE(zarnik::init_heap(rdram, 0x81000000));
    for (uint32_t i = 0; i < 1600; i += 4) game_word(rdram, 0x803C89C0 + i) = 0x01000000 + i;
    set_gpr32(context, reg::a2, 0x803C89C0);
    records_object_list_extend(rdram, &context);
    uint32_t block = ozarur::arg_u32(context, reg::a2);
    ASSERT_NE(block, 0x803C89C0u);
    for (uint32_t i = 0; i < 1600; i += 4) ASSERT_EQ(game_word(rdram, block + i), 0x01000000 + i);
    // The 41st: the 40 bytes at 0x803C8EB0 (inside the game's list) with words 1 and 9 changed.
    for (uint32_t i = 0; i < 40; i += 4) {
        uint32_t source = 0x01000000 + (0x803C8EB0 - 0x803C89C0) + i;
        uint32_t want = i == 4 ? source + 0x100000 : i == 36 ? 16 : source;
        EXPECT_EQ(game_word(rdram, block + 1600 + i), want) << i;
    }
    game_word(rdram, block + 1636) = 17;
    set_gpr32(context, reg::a2, 0x803C89C0);
    records_object_list_extend(rdram, &context);
    EXPECT_EQ(ozarur::arg_u32(context, reg::a2), block);
    EXPECT_EQ(game_word(rdram, block + 1636), 17u);
}

TEST_F(ProgressNatives, ClearingAProfileForgetsItsRecordsAndCollectibles) {
    vessik::testing_support::ScopedDataFolder folder;
    vessik::collectibles::reset_for_tests();
    uint32_t slot = 7;
    ozarur::copy_to_game(rdram, vessik::progress::player_record_address(slot) + 2, "ADA", 4);
    {
        std::lock_guard lock(vessik::progress::records_mutex());
        vessik::progress::records_state().profiles["ADA"] = {};
    }
    vessik::collectibles::set_profile_slots("ADA", {{1}});
    set_gpr32(context, reg::a0, 20);
    profile_records_reset(rdram, &context);
    EXPECT_TRUE(vessik::collectibles::has_profile("ADA"));
    set_gpr32(context, reg::a0, slot);
    profile_records_reset(rdram, &context);
    EXPECT_FALSE(vessik::collectibles::has_profile("ADA"));
    vessik::collectibles::reset_for_tests();
    std::lock_guard lock(vessik::progress::records_mutex());
    EXPECT_FALSE(vessik::progress::records_state().profiles.contains("ADA"));
}

} // namespace
