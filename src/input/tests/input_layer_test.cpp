#include "vessik/input/input_layer.hpp"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "ozarur/runtime_state.hpp"

namespace {

TEST(InputLayerTest, AQuitEventEndsTheProgram) {
    ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
    ozarur::reset_runtime_state_for_tests();
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    zarnik::input::poll_sdl_events();
    EXPECT_TRUE(ozarur::exit_requested());
    ozarur::reset_runtime_state_for_tests();
    SDL_Quit();
}

TEST(InputLayerTest, ScriptedFlagsAndPorts) {
    zarnik::input::note_scripted_buttons(2, 0x8000);
    EXPECT_EQ(zarnik::input::scripted_button_flag(2, 0), 1.0f);
    EXPECT_EQ(zarnik::input::scripted_button_flag(2, 1), 0.0f);
    zarnik::input::set_script_port_active(0);
    zarnik::input::set_script_port_active(3);
    EXPECT_FALSE(zarnik::input::script_port_active(0));
    EXPECT_TRUE(zarnik::input::script_port_active(3));
}

} // namespace
