#include "zarnik/game_start.hpp"

#include <gtest/gtest.h>

#include "ozarur/runtime_state.hpp"
#include "zarnik/game_registry.hpp"
#include "zarnik/mods/mod_context.hpp"
#include "zarnik/sections.hpp"

namespace zarnik {
namespace {

ozarur::GameContext g_seen;
int g_callback_calls = 0;

void thread_entry(uint8_t*, ozarur::GameContext* context) { g_seen = *context; }
void thread_start(uint8_t*, ozarur::GameContext* context) {
    g_callback_calls++;
    context->gpr[ozarur::reg::gp] = 0x1234;
}

class GameStartTest : public ::testing::Test {
protected:
    void SetUp() override {
        ozarur::reset_runtime_state_for_tests();
        reset_game_registry_for_tests();
        GameEntry entry;
        entry.display_name = "Test";
        entry.game_id = "test.game";
        entry.thread_start_callback = thread_start;
        register_game(entry);
        register_function_at_vram(0x80001000, thread_entry);
    }
    void TearDown() override {
        ozarur::reset_runtime_state_for_tests();
        reset_game_registry_for_tests();
    }
};

TEST_F(GameStartTest, ThreadFunctionStartsInAFreshContext) {
    request_game_start("test.game", "mode");
    {
        std::lock_guard lock(mods::mod_context_mutex());
        EXPECT_EQ(mods::mod_context().get_game_mode(), "mode");
    }
    run_thread_function(nullptr, 0x80001000, 0x80400000, 0x80200000);
    EXPECT_EQ(g_callback_calls, 1);
    EXPECT_EQ(uint64_t(g_seen.gpr[ozarur::reg::sp]), 0xFFFFFFFF80400000ull);
    EXPECT_EQ(uint64_t(g_seen.gpr[ozarur::reg::a0]), 0xFFFFFFFF80200000ull);
    EXPECT_EQ(g_seen.gpr[ozarur::reg::gp], 0x1234);
    EXPECT_EQ(g_seen.gpr[ozarur::reg::ra], 0);
    EXPECT_EQ(g_seen.status, 0u);
    EXPECT_EQ(g_seen.fr_mode, 0);
}

TEST_F(GameStartTest, NoChosenGameIsAnError) {
    EXPECT_THROW(run_thread_function(nullptr, 0x80001000, 0, 0), std::bad_optional_access);
}

TEST(SaveTypeTest, SizesAndTheSramWindow) {
    const struct {
        SaveType type;
        uint32_t size;
        bool sram;
    } cases[] = {{SaveType::none, 0, false},       {SaveType::eep4k, 512, false},      {SaveType::eep16k, 2048, false},
                 {SaveType::sram, 32768, true},    {SaveType::flashram, 131072, false}, {SaveType::sram_large, 131072, true},
                 {SaveType(9), 0, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(save_memory_size(c.type), c.size) << uint32_t(c.type);
        set_save_type(c.type);
        EXPECT_EQ(is_sram_save(), c.sram) << uint32_t(c.type);
    }
    set_save_type(SaveType::none);
}

} // namespace
} // namespace zarnik
