// The code-section tables of the main segment and the front-end overlay: complete, well formed,
// and each routine not built yet stopping with its name.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "gamecode/routine_catalog.hpp"
#include "gamecode/sections.hpp"
#include "zarnik/sections.hpp"

namespace {

TEST(RoutineCatalog, SectionTablesCoverTheirSectionsExactly) {
    const zarnik::OverlayConfig& config = gamecode::game_overlay_config();
    struct Expected {
        size_t position;
        uint32_t rom, vram, size;
        uint64_t functions;
    };
    for (Expected e : {Expected{1, 0x1000000, 0x800539E0, 0x691D0, 1038}, Expected{2, 0x1080000, 0x803AA800, 0x1C190, 194}}) {
        SCOPED_TRACE(e.position);
        const zarnik::SectionTableEntry& s = config.sections[e.position];
        EXPECT_EQ(s.rom, e.rom);
        EXPECT_EQ(s.vram, e.vram);
        EXPECT_EQ(s.size, e.size);
        ASSERT_EQ(s.num_functions, e.functions);
        EXPECT_EQ(s.functions[0].offset, 0u);
        for (uint64_t i = 0; i < s.num_functions; ++i) {
            const zarnik::FuncEntry& f = s.functions[i];
            EXPECT_NE(f.function, nullptr);
            EXPECT_GT(f.rom_size, 0u);
            EXPECT_LE(f.offset + f.rom_size, s.size) << std::hex << f.offset;
            if (i > 0) {
                EXPECT_LT(s.functions[i - 1].offset, f.offset) << std::hex << f.offset;
                EXPECT_LE(s.functions[i - 1].offset + s.functions[i - 1].rom_size, f.offset) << std::hex << f.offset;
            }
        }
        const zarnik::FuncEntry& last = s.functions[s.num_functions - 1];
        EXPECT_EQ(last.offset + last.rom_size, s.size);
    }
    // The catalog's rows are the tables' rows, each under its own native.
    std::set<std::string> names;
    for (auto rows : {gamecode::main_segment_catalog(), gamecode::front_end_catalog()}) {
        for (const gamecode::CatalogRoutine& r : rows) {
            EXPECT_TRUE(names.insert(r.name).second) << r.name;
            EXPECT_EQ(gamecode::find_catalog_routine(r.vram), &r);
        }
    }
    EXPECT_EQ(names.size(), 1038u + 194u);
    EXPECT_EQ(gamecode::find_catalog_routine(0x80054458), nullptr);
}

TEST(RoutineCatalog, RowsCarryTheirNamesAndSizes) {
    // Sizes given by the routine tables, sizes up to the next routine where none is given
    // (the first half of the main segment, and routines named only in running text), a run of
    // eight-byte routines listed as a range, and natives bound before the catalog existed.
    struct Row {
        uint32_t vram;
        const char* name;
        uint32_t size;
        bool built;
    };
    const Row rows[] = {
        {0x800539E0, "lights_clear_800539E0", 16, true},
        {0x80054454, "vector_products_80054454", 148, true},
        {0x80076578, "race_frame_step_80076578", 200, true},
        {0x8007AA48, "model_instance_draw_8007AA48", 1476, true},
        {0x8007B00C, "instance_matrix_build_8007B00C", 644, true},
        {0x8008DBA0, "car_handling_setup_8008DBA0", 1200, true},
        {0x800960EC, "empty_routine_800960EC", 8, true},
        {0x80071FB0, "argument_spill_stub_80071FB0", 12, true},
        {0x800AE0D4, "menu_screen_dispatch_800AE0D4", 436, true},
        {0x800BCAEC, "object_register_sub2_b_800BCAEC", 196, false},
        {0x80061A88, "sample_dma_fetch_80061A88", 392, true},
        {0x800B4EB0, "main_thread_scheduler_800B4EB0", 1748, true},
        {0x800A62C0, "front_end_overlay_load_800A62C0", 224, true},
        {0x803AA800, "pak_change_check_803AA800", 196, false},
        {0x803AB01C, "track_available_803AB01C", 80, false},
        {0x803ABE0C, "track_select_update_803ABE0C", 2316, false},
        {0x803C6268, "track_settings_panel_draw_803C6268", 1832, false},
    };
    for (const Row& expected : rows) {
        const gamecode::CatalogRoutine* r = gamecode::find_catalog_routine(expected.vram);
        ASSERT_NE(r, nullptr) << expected.name;
        EXPECT_STREQ(r->name, expected.name);
        EXPECT_EQ(r->rom_size, expected.size) << expected.name;
        EXPECT_EQ(r->built, expected.built) << expected.name;
    }
}

TEST(RoutineCatalog, PendingRoutinesStopWithTheirName) {
    const gamecode::CatalogRoutine* r = gamecode::find_catalog_routine(0x803ABE0C);
    ASSERT_NE(r, nullptr);
    ozarur::GameContext ctx;
    ozarur::reset_context(ctx);
    EXPECT_EXIT(r->function(nullptr, &ctx), ::testing::ExitedWithCode(1),
                "^Routine track_select_update_803ABE0C is not built yet\n$");
}

} // namespace
