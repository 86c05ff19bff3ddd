#include "zarnik/sections.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

namespace zarnik {
namespace {

template <int N>
void fn(uint8_t*, ozarur::GameContext* context) {
    context->gpr[ozarur::reg::v0] = N;
}

// A small table shaped like the program's: a boot section, a main segment announced under a
// ROM key that is not where its bytes lie, and an overlay. Given out of ROM-key order on purpose.
FuncEntry overlay_functions[] = {{fn<20>, 0x0, 0x10}, {fn<21>, 0x10, 0x30}};
FuncEntry boot_functions[] = {{fn<1>, 0x0, 0x20}, {fn<2>, 0x20, 0}, {fn<3>, 0x40, 0x20}, {fn<4>, 0x60, 0xA0}};
FuncEntry main_functions[] = {{fn<10>, 0x0, 0x80}, {fn<11>, 0x80, 0x80}};

SectionTableEntry table[] = {
    {0x01080000, 0x803AA800, 0x40, overlay_functions, 2, nullptr, 0, 2},
    {0x00001000, 0x80000400, 0x100, boot_functions, 4, nullptr, 0, 0},
    {0x01000000, 0x800539E0, 0x100, main_functions, 2, nullptr, 0, 1},
};

int32_t overlays_by_index[] = {-1};

class SectionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        register_overlays({table, 3, 3}, {overlays_by_index, 1});
        reset_code_sections();
    }
    static int64_t call(uint32_t vram) {
        ozarur::GameContext context{};
        find_function_by_vram(vram)(nullptr, &context);
        return context.gpr[ozarur::reg::v0];
    }
};

TEST_F(SectionsTest, ResetSortsTheTableAndSetsDefaultAddresses) {
    EXPECT_EQ(table[0].rom, 0x1000u);
    EXPECT_EQ(table[2].rom, 0x01080000u);
    EXPECT_EQ(sections_by_rom().at(0x01000000), 1);
    EXPECT_EQ(section_addresses()[0], int32_t(0x80000400));
    EXPECT_EQ(section_addresses()[1], int32_t(0x800539E0));
    EXPECT_EQ(section_addresses()[2], int32_t(0x803AA800));
    EXPECT_EQ(section_vram_by_index(1), 0x800539E0u);
}

TEST_F(SectionsTest, BootLoadRegistersOnlyTheBootSection) {
    load_overlays(0x1000, 0x80000400, 0x100000);
    EXPECT_EQ(call(0x80000400), 1);
    EXPECT_EQ(call(0x80000420), 2);  // a runtime replacement (ROM size 0) is registered too
    EXPECT_EQ(call(0x80000440), 3);
    EXPECT_EQ(call(0x80000460), 4);
    EXPECT_EQ(try_find_function_by_vram(0x800539E0), nullptr);
    EXPECT_EQ(try_find_function_by_vram(0x80000404), nullptr);  // inside a function

    // The main segment's bytes come from elsewhere; its load is announced under its ROM key.
    load_overlays(0x01000000, 0x800539E0, 0x100);
    EXPECT_EQ(call(0x800539E0), 10);
    EXPECT_EQ(call(0x80053A60), 11);
}

TEST_F(SectionsTest, PartialRangesRegisterNothingAndWideRangesRegisterEverySection) {
    load_overlays(0x01000000, 0x800539E0, 0xFF);
    EXPECT_EQ(try_find_function_by_vram(0x800539E0), nullptr);
    load_overlays(0x01000004, 0x800539E4, 0x100);
    EXPECT_EQ(try_find_function_by_vram(0x800539E0), nullptr);

    load_overlays(0x01000000, 0x80100000, 0x80040);
    EXPECT_EQ(call(0x80100000), 10);
    EXPECT_EQ(call(0x80180000), 20);
    EXPECT_EQ(section_addresses()[2], int32_t(0x80180000));
}

TEST_F(SectionsTest, ASectionLoadedTwiceStaysCallableAtBothAddresses) {
    load_overlays(0x01080000, 0x803AA800, 0x40);
    load_overlays(0x01080000, 0x80500000, 0x40);
    EXPECT_EQ(call(0x803AA810), 21);
    EXPECT_EQ(call(0x80500010), 21);
    EXPECT_EQ(section_addresses()[2], int32_t(0x80500000));

    // A new start forgets every load.
    reset_code_sections();
    EXPECT_EQ(try_find_function_by_vram(0x80500010), nullptr);
    EXPECT_EQ(section_addresses()[2], int32_t(0x803AA800));
}

TEST_F(SectionsTest, RegisteredFunctionsInsertOrReplaceAtAnyAddress) {
    load_overlays(0x1000, 0x80000400, 0x100000);
    register_function_at_vram(0x80000400, fn<99>);
    EXPECT_EQ(call(0x80000400), 99);
    for (uint32_t vram : {0x81000000u, 0x8F000000u, 0x9FFFFFFCu, 0xA0000000u, 0x00001000u, 0x80000402u}) {
        register_function_at_vram(vram, fn<7>);
        EXPECT_EQ(call(vram), 7) << std::hex << vram;
    }
}

TEST_F(SectionsTest, LookupsBySectionAndOffset) {
    FuncEntry entry{};
    EXPECT_TRUE(func_entry_by_section_offset(0, 0x60, entry));
    EXPECT_EQ(entry.function, &fn<4>);
    EXPECT_EQ(entry.rom_size, 0xA0u);
    EXPECT_FALSE(func_entry_by_section_offset(0, 0x100, entry));  // not below the size
    EXPECT_FALSE(func_entry_by_section_offset(0, 0x04, entry));
    EXPECT_FALSE(func_entry_by_section_offset(3, 0, entry));
    EXPECT_EQ(function_by_section_offset(2, 0x10), &fn<21>);
    EXPECT_EQ(function_by_section_offset(0xFFFE, 0x8F000000), nullptr);
    EXPECT_EQ(function_by_section_rom(0x01000000, 0x80053A60), &fn<11>);
    EXPECT_EQ(function_by_section_rom(0x02000000, 0x80053A60), nullptr);
    EXPECT_EQ(section_relocations_by_index(7).count, 0u);

    EXPECT_EQ(base_event_index("anything"), -1);
    EXPECT_EQ(base_event_count(), 0u);
    EXPECT_EQ(patch_section_vram(0), 0xFFFFFFFFu);
    EXPECT_EQ(patch_func_entry_at(0, 0), nullptr);
    EXPECT_FALSE(patch_func_entry_by_offset(0, 0, entry));
    EXPECT_TRUE(base_patched_functions().empty());
}

// The registry is process-wide and keeps every name: names of this test's own, so that the real
// exports' tests find theirs.
TEST(ModExportsTest, FirstRegistrationOfANameWins) {
    mods::register_base_export("sections_test_export", fn<1>);
    mods::register_base_export("sections_test_export", fn<2>);
    EXPECT_EQ(mods::lookup_base_export("sections_test_export"), &fn<1>);
    EXPECT_EQ(mods::lookup_base_export("missing"), nullptr);
    mods::ExportWithModFunction* with_mod = [](uint8_t*, ozarur::GameContext*, std::size_t) {};
    mods::register_export_with_mod("sections_test_export_with_mod", with_mod);
    EXPECT_EQ(mods::lookup_export_with_mod("sections_test_export_with_mod"), with_mod);
}

using SectionsDeathTest = SectionsTest;

// The fatal exits print to standard output; the child mirrors it to standard error to match it.
#define EXPECT_STDOUT_EXIT(statement, regex) \
    EXPECT_EXIT({ dup2(2, 1); statement; }, ::testing::ExitedWithCode(1), regex)

TEST_F(SectionsDeathTest, FatalExits) {
    load_overlays(0x1000, 0x80000400, 0x100000);
    EXPECT_EXIT(find_function_by_vram(0x80000404), ::testing::ExitedWithCode(1),
                "Failed to find function at 0x80000404");
    EXPECT_EXIT(find_function_by_vram(0x800539E0), ::testing::ExitedWithCode(1),
                "Failed to find function at 0x800539E0");
    EXPECT_STDOUT_EXIT(fatal_switch_out_of_range("race_step_80012345", 0x80012360, 0x800F0000),
                       "Switch-case out of bounds in race_step_80012345 at 0x80012360 for jump table at 0x800F0000");
    EXPECT_STDOUT_EXIT(fatal_break_instruction(0x80001234), "Encountered break at original vram 0x80001234");
}

} // namespace
} // namespace zarnik
