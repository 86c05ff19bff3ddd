#include "ozarur/error.hpp"

#include <gtest/gtest.h>

#include "ozarur/callbacks.hpp"

namespace ozarur {
namespace {

std::string g_box_text;

TEST(ErrorTest, MessageGoesToStandardErrorAndTheBox) {
    set_error_callbacks(ErrorCallbacks{});
    testing::internal::CaptureStderr();
    show_error_message("no box here");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "no box here\n");
    EXPECT_TRUE(g_box_text.empty());

    set_error_callbacks(ErrorCallbacks{[](const char* text) { g_box_text = text; }});
    testing::internal::CaptureStderr();
    show_error_message("Failed to allocate memory!");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Failed to allocate memory!\n");
    EXPECT_EQ(g_box_text, "Failed to allocate memory!");
    set_error_callbacks(ErrorCallbacks{});
}

void task_thread_func() { OZARUR_FATAL_EXIT(1); }

TEST(ErrorDeathTest, FatalExitNamesItsPlace) {
    EXPECT_EXIT(task_thread_func(), ::testing::ExitedWithCode(1),
                "Exiting with exit status '1'\\. Function task_thread_func, at file .*error_test\\.cpp:[0-9]+");
    EXPECT_EXIT(fatal_exit("some/file.cpp", 78, "register_game", 3), ::testing::ExitedWithCode(3),
                "Exiting with exit status '3'\\. Function register_game, at file some/file\\.cpp:78");
}

} // namespace
} // namespace ozarur
