#include "zarnikinput/controller_identity.hpp"

#include <gtest/gtest.h>

#include "input_fixture.hpp"

namespace zarnik::input::testing {
namespace {

using ControllerIdentityTest = InputTest;

TEST_F(ControllerIdentityTest, ControllersOfOneModelShareTheirAssignmentWhateverTheSerial) {
    VirtualPad first = attach_pad("Twin Pad", 0x2DC8, 0x3106);
    VirtualPad second = attach_pad("Twin Pad", 0x2DC8, 0x3106);
    VirtualPad other = attach_pad("Twin Pad", 0x2DC8, 0x3107);
    poll_sdl_events();
    ControllerGuid guid = get_controller_guid(get_controller_by_instance_id(first.instance_id));
    EXPECT_EQ(guid.vendor, 0x2DC8u);
    EXPECT_EQ(guid.product, 0x3106u);
    EXPECT_EQ(guid.hash, hash_controller_guid(guid.vendor, guid.product, guid.version, guid.crc16));

    ControllerGuid from_file = guid;
    from_file.serial = "a serial no pad reports";
    EXPECT_EQ(set_controller_profile_index(from_file, 4), 0);
    EXPECT_EQ(get_controller_profile_index(get_controller_by_instance_id(first.instance_id)), 4);
    EXPECT_EQ(get_controller_profile_index(get_controller_by_instance_id(second.instance_id)), 4);
    EXPECT_EQ(get_controller_profile_index(get_controller_by_instance_id(other.instance_id)), -1);

    // A second assignment of the model overwrites the first record in place.
    ControllerGuid again = guid;
    again.serial = "another";
    EXPECT_EQ(set_controller_profile_index(again, 6), 0);
    EXPECT_EQ(get_controller_assignment_count(), 1);
    EXPECT_EQ(get_controller_assignment(0).guid.serial, from_file.serial);
    EXPECT_EQ(get_controller_profile_index(get_controller_by_instance_id(second.instance_id)), 6);
}

TEST_F(ControllerIdentityTest, NoControllerHasNoIdentity) {
    EXPECT_EQ(get_controller_guid(nullptr).hash, 0u);
    EXPECT_EQ(get_controller_profile_index(nullptr), -1);
    EXPECT_EQ(find_controller_assignment(ControllerGuid{}), -1);
    // The hash covers each number in its own place.
    EXPECT_NE(hash_controller_guid(1, 2, 3, 4), hash_controller_guid(2, 1, 3, 4));
    EXPECT_NE(hash_controller_guid(1, 2, 3, 4), hash_controller_guid(1, 2, 3, 5));
}

} // namespace
} // namespace zarnik::input::testing
