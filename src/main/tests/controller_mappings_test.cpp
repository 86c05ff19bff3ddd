// The controller mapping database "zarnikcontrollerdb.txt" as start-up loads it, before SDL's
// game-controller subsystem starts: the pads that SDL then reports open as game controllers.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "temp_data_folder.hpp"
#include "vessik/startup_steps.hpp"

namespace vessik {
namespace {

class ControllerMappingsTest : public testing_support::TempDataFolder {
protected:
    void TearDown() override {
        SDL_Quit();  // forgets every mapping added
        TempDataFolder::TearDown();
    }

    // A plain joystick (no built-in mapping) of the test vendor 0xDE.
    static int attach_stick(uint16_t product) {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_UNKNOWN;
        desc.naxes = 2;
        desc.nbuttons = 4;
        desc.vendor_id = 0xDE;
        desc.product_id = product;
        desc.name = "Plain Stick";
        return SDL_JoystickAttachVirtualEx(&desc);
    }
};

TEST_F(ControllerMappingsTest, AMissingDatabaseLeavesSdlsOwnMappings) {
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(load_controller_mappings(root_ / "zarnikcontrollerdb.txt"));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Failed to load controller mappings: No such file or directory\n");

    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "Built-in Pad";
    SDL_GameController* pad = SDL_GameControllerOpen(SDL_JoystickAttachVirtualEx(&desc));
    EXPECT_NE(pad, nullptr) << SDL_GetError();
}

TEST_F(ControllerMappingsTest, ABrokenLineLeavesTheGoodLinesInForce) {
    testing_support::write_text(root_ / "zarnikcontrollerdb.txt",
                                "# Test sticks\n"
                                "ff000000de0000000100000000007600,Mapped One,a:b0,b:b1,leftx:a0,platform:Linux,\n"
                                "not a mapping at all\n"
                                "ff000000de0000000200000000007600,Mapped Two,a:b0,b:b1,platform:Linux,\n");
    EXPECT_TRUE(load_controller_mappings(root_ / "zarnikcontrollerdb.txt"));

    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    const std::pair<uint16_t, const char*> sticks[] = {{1, "Mapped One"}, {2, "Mapped Two"}};
    for (auto [product, name] : sticks) {
        SDL_GameController* controller = SDL_GameControllerOpen(attach_stick(product));
        ASSERT_NE(controller, nullptr) << name << ": " << SDL_GetError();
        EXPECT_STREQ(SDL_GameControllerName(controller), name);
    }
    EXPECT_FALSE(SDL_IsGameController(attach_stick(3)));  // a stick the database does not name
}

} // namespace
} // namespace vessik
