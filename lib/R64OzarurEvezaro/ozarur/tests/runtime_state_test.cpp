#include "ozarur/runtime_state.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <thread>

namespace ozarur {
namespace {

class RuntimeStateTest : public ::testing::Test {
protected:
    void SetUp() override { reset_runtime_state_for_tests(); }
    void TearDown() override { reset_runtime_state_for_tests(); }
};

TEST_F(RuntimeStateTest, ExitBeforeAnyStartEndsTheWait) {
    EXPECT_FALSE(is_game_started());
    EXPECT_THROW(get_chosen_game_id(), std::bad_optional_access);
    std::thread waiter([] { EXPECT_EQ(wait_for_start_request(), GameStatus::exit_before_start); });
    request_exit();
    waiter.join();
    EXPECT_TRUE(exit_requested());
    EXPECT_EQ(game_status(), GameStatus::exit_before_start);
}

TEST_F(RuntimeStateTest, StartRequestCarriesTheGameAndWakesTheWaiter) {
    std::thread waiter([] { EXPECT_EQ(wait_for_start_request(), GameStatus::start_requested); });
    set_start_request("vessik.n64.us", "battle");
    waiter.join();
    EXPECT_TRUE(is_game_started());
    EXPECT_EQ(get_chosen_game_id(), "vessik.n64.us");
    EXPECT_EQ(get_game_mode_id(), "battle");

    // An exit while running keeps the status and clears the choice.
    request_exit();
    EXPECT_EQ(game_status(), GameStatus::start_requested);
    EXPECT_FALSE(chosen_game_id().has_value());
}

TEST_F(RuntimeStateTest, FailedStartGoesBackToWaiting) {
    set_start_request("g", "");
    reset_start_request();
    EXPECT_FALSE(is_game_started());
}

TEST_F(RuntimeStateTest, ProjectVersionIsKept) {
    set_project_version({1, 0, 55, "-rc1"});
    EXPECT_EQ(get_project_version(), (ProjectVersion{1, 0, 55, "-rc1"}));
}

} // namespace
} // namespace ozarur
