#include <gtest/gtest.h>

#include "vessik/cars/car_addons.hpp"
#include "vessik/cars/pellix_cars.hpp"

namespace vessik::cars {
namespace {

TEST(CarSlotStateTest, ResetsForgetOnlyTheirRecord) {
    pellix_car_set_slot(0x8004B220, 3);
    pellix_car_set_slot(0x8004B8E0, 4);
    ufo_set_slot(0x8004B220, true);
    pellix_car_reset_slot(nullptr, 0x8004B220);
    ufo_reset_slot(nullptr, 0x8004B220);
    EXPECT_FALSE(pellix_car_slot(0x8004B220).has_value());
    EXPECT_EQ(pellix_car_slot(0x8004B8E0), 4u);
    EXPECT_FALSE(ufo_slot(0x8004B220));
}

TEST(WingSoundTest, MixAddsScaledFramesAndDropsFinishedSounds) {
    wings::stop_all();
    wings::play({1.0f, -1.0f, 0.5f, 0.5f}, 0.5f);
    float block[6] = {1, 1, 1, 1, 1, 1};
    wings::mix_sound(block, 3, 48000, 2.0f);
    EXPECT_FLOAT_EQ(block[0], 2.0f);
    EXPECT_FLOAT_EQ(block[1], 0.0f);
    EXPECT_FLOAT_EQ(block[2], 1.5f);
    EXPECT_FLOAT_EQ(block[4], 1.0f);
    float again[2] = {0, 0};
    wings::mix_sound(again, 1, 48000, 1.0f);
    EXPECT_FLOAT_EQ(again[0], 0.0f);
}

} // namespace
} // namespace vessik::cars
