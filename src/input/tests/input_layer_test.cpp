#include "vessik/input/input_layer.hpp"

#include <gtest/gtest.h>

namespace {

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
