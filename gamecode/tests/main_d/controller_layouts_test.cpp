// Controller layouts, game defaults and the player order swap.
#include "gamecode/main_d/controller_layouts.hpp"
#include "gamecode/main_d/player_order.hpp"
#include "main_d/flow_test.hpp"

namespace gamecode::main_d::testing {
namespace {

using namespace gamecode::main_d::layouts;

class ControllerLayoutsTest : public FlowTest {
protected:
    void SetUp() override {
        FlowTest::SetUp();
        marks = &fakes.at(routine::block_bitmap_mark);
        for (uint32_t i = 0; i < 16; ++i) mem.put_u16(button_masks + 2 * i, uint16_t(0x100 + i));
    }
    std::vector<uint16_t> masks(uint32_t player) {
        std::vector<uint16_t> m;
        for (uint32_t i = 0; i < 9; ++i) m.push_back(mem.u16(car_setups + car_setup_size * player + 0x0C + 2 * i));
        return m;
    }
    FakeRoutine* marks = nullptr;
};

TEST_F(ControllerLayoutsTest, LayoutsBecomeActionMasksAndChangedOnesAreSaved) {
    mem.put_u16(player_count, 3);
    mem.put_u8(car_setups + 1, 1);
    mem.put_u8(car_setups + car_setup_size + 1, 2);
    mem.put_u8(car_setups + 2 * car_setup_size + 1, 5);  // no port
    mem.put_bytes(default_layout, {0, 1, 10, 7, 8, 3, 2, 6, 5});
    mem.put_bytes(port_layouts + 9, {9, 8, 7, 6, 5, 4, 3, 2, 1});
    mem.put_bytes(port_layouts + 18, {1, 1, 1, 1, 1, 1, 1, 1, 1});
    uint32_t profile = pak_note_images + 64;
    mem.put_u32(car_setups + 0x24, profile);
    mem.put_u8(layout_changed + 1, 1);
    mem.put_u8(layout_changed + 2, 1);

    run(controller_layouts_apply_8009FEE8, 0u);
    EXPECT_EQ(masks(0), (std::vector<uint16_t>{0x109, 0x108, 0x107, 0x106, 0x105, 0x104, 0x103, 0x102, 0x101}));
    EXPECT_EQ(mem.bytes(guest_profiles + profile_size + 0x0F, 9), mem.bytes(port_layouts + 9, 9));
    EXPECT_EQ(mem.bytes(profile + 0x0F, 9), mem.bytes(port_layouts + 9, 9));
    ASSERT_EQ(marks->count(), 1u);
    EXPECT_EQ(marks->last().a(0), profile + 0x0F);
    EXPECT_EQ(marks->last().a(1), 9u);
    // Without a profile only the guest profile gets the layout.
    EXPECT_EQ(mem.bytes(guest_profiles + 2 * profile_size + 0x0F, 9), std::vector<uint8_t>(9, 1));
    EXPECT_EQ(mem.u8(layout_changed + 1), 0);
    // Kept: a player without a port reads the nine bytes behind the default layout.
    EXPECT_EQ(masks(2)[0], 0x100 + mem.u8(port_layouts + 45));

    run(controller_layouts_apply_8009FEE8, 1u);
    EXPECT_EQ(masks(1)[7], 0x106);  // VIEW is button index 6
    EXPECT_EQ(masks(2)[0], 0x100);
}

TEST_F(ControllerLayoutsTest, DefaultsInstallTheLayoutTheSettingsAndTheGuestProfiles) {
    for (uint32_t vram : {routine::players_update_bd, routine::drone_block_mark, routine::block_bitmap_mark_b,
                          routine::profile_defaults}) {
        fakes.at(vram);
    }
    mem.put_u32(television, 0);
    mem.put_u16(player_count, 2);
    mem.put_u8(guest_profiles + 1, 0x02);
    mem.put_u8(guest_profiles + 0x30, 0x5F);
    mem.put_u8(0x800E7D18, 1);
    run(game_defaults_init_800A00DC);

    for (uint32_t port = 0; port < 4; ++port) {
        EXPECT_EQ(mem.bytes(port_layouts + 9 * port, 9), (std::vector<uint8_t>{0, 1, 10, 7, 8, 3, 2, 6, 5}));
        EXPECT_EQ(mem.bytes(guest_profiles + profile_size * port + 0x0F, 9), mem.bytes(default_layout, 9));
        EXPECT_EQ(mem.s16(port_profile_slot + 2 * port), -2);
    }
    EXPECT_EQ(mem.u8(guest_profiles + 1), 0x01);
    EXPECT_EQ(mem.u8(guest_profiles + 0x30), 0x50);
    EXPECT_EQ(fakes.at(routine::profile_defaults).count(), 4u);
    EXPECT_EQ(mem.u16(player_count), 1);
    EXPECT_EQ(mem.u8(0x800E7D18), 0);
    EXPECT_EQ(mem.bytes(pak_settings, 27),
              (std::vector<uint8_t>{3, 7, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 0, 0, 1, 0, 1, 0, 1, 35, 35, 1, 0, 0, 1, 1, 35}));
    EXPECT_EQ(mem.s16(0x8010C0E2), 3);
    EXPECT_EQ(mem.u8(pal_flag), 1);
    EXPECT_EQ(mem.u8(0x8010C211), 2);
    EXPECT_EQ(mem.u8(0x8010C17B), 1);
}

class PlayerOrderTest : public FlowTest {
protected:
    void SetUp() override {
        FlowTest::SetUp();
        // Each byte of the fixture tells where it is, so an exchange shows.
        for (uint32_t i = 0; i < 4 * car_setup_size; ++i) mem.put_u8(car_setups + i, uint8_t(i));
        for (uint32_t i = 0; i < 36; ++i) mem.put_u8(player_order::race_entries + i, uint8_t(0x80 + i));
        mem.put_u8(car_setups + 1, 3);
        mem.put_u8(car_setups + car_setup_size + 1, 1);
        mem.put_u16(player_count, 2);
        for (uint32_t t : player_order::byte_tables) {
            for (uint32_t i = 0; i < 4 * 121; ++i) mem.put_u8(t + i, uint8_t(i / 121 * 16 + i % 121 % 7));
        }
        for (uint32_t t : player_order::word_tables) {
            for (uint32_t i = 0; i < 9 * 121; ++i) mem.put_u32(t + 4 * i, (i / 121) << 16 | (i % 121));
        }
    }
    static uint32_t word_entry(uint32_t table, uint32_t row, uint32_t car) { return table + 4 * (121 * row + car); }
};

TEST_F(PlayerOrderTest, PlayersTwoAndOneSwapEverythingButTheirCars) {
    std::vector<uint8_t> setup0 = mem.bytes(car_setups, car_setup_size);
    std::vector<uint8_t> setup1 = mem.bytes(car_setups + car_setup_size, car_setup_size);
    std::vector<uint8_t> setups23 = mem.bytes(car_setups + 2 * car_setup_size, 2 * car_setup_size);
    mem.put_bytes(player_order::player_bytes, {0xA, 0xB});
    run(players_swap_if_unordered_800AB360);

    EXPECT_EQ(mem.u8(car_setups + 1), 1);
    EXPECT_EQ(mem.u8(car_setups + car_setup_size + 1), 3);
    EXPECT_EQ(mem.u8(car_setups), setup0[0]);  // the car slots stay
    EXPECT_EQ(mem.u8(car_setups + car_setup_size), setup1[0]);
    EXPECT_EQ(mem.bytes(car_setups + 2, 38), std::vector<uint8_t>(setup1.begin() + 2, setup1.end()));
    EXPECT_EQ(mem.bytes(car_setups + 2 * car_setup_size, 2 * car_setup_size), setups23);
    EXPECT_EQ(mem.bytes(player_order::race_entries, 18),
              (std::vector<uint8_t>{0x80, 0x8A, 0x8B, 0x8C, 0x8D, 0x8E, 0x86, 0x87, 0x88, 0x89, 0x81, 0x82, 0x83, 0x84,
                                    0x85, 0x8F, 0x90, 0x91}));
    EXPECT_EQ(mem.bytes(player_order::player_bytes, 2), (std::vector<uint8_t>{0xB, 0xA}));
    EXPECT_EQ(mem.u8(player_order::circuit_owner), 1);
    for (uint32_t t : player_order::word_tables) {
        for (uint32_t car : {0u, 60u, 120u}) {
            EXPECT_EQ(mem.u32(word_entry(t, 0, car)), car) << std::hex << t;  // the cars' defaults stay
            EXPECT_EQ(mem.u32(word_entry(t, 1, car)), 2u << 16 | car) << std::hex << t;
            EXPECT_EQ(mem.u32(word_entry(t, 2, car)), 1u << 16 | car) << std::hex << t;
            EXPECT_EQ(mem.u32(word_entry(t, 3, car)), 3u << 16 | car) << std::hex << t;
        }
    }
    for (uint32_t t : player_order::byte_tables) {
        EXPECT_EQ(mem.u8(t + 121 + 5), 0x20 + 5 % 7);
        EXPECT_EQ(mem.u8(t + 242 + 5), 0x10 + 5 % 7);
        EXPECT_EQ(mem.u8(t + 5), 5 % 7);
        EXPECT_EQ(mem.u8(t + 363 + 5), 0x30 + 5 % 7);
    }

    // In order now: a second call changes nothing.
    std::vector<uint8_t> after = mem.bytes(car_setups, 2 * car_setup_size);
    run(players_swap_if_unordered_800AB360);
    EXPECT_EQ(mem.bytes(car_setups, 2 * car_setup_size), after);
    EXPECT_EQ(mem.u8(player_order::circuit_owner), 1);
}

TEST_F(PlayerOrderTest, OnePlayerOrEqualPortsChangeNothing) {
    for (auto [players, port2] : {std::pair{1, 1}, {2, 3}}) {
        mem.put_u16(player_count, uint16_t(players));
        mem.put_u8(car_setups + car_setup_size + 1, uint8_t(port2));
        std::vector<uint8_t> before = mem.bytes(car_setups, 2 * car_setup_size);
        run(players_swap_if_unordered_800AB360);
        EXPECT_EQ(mem.bytes(car_setups, 2 * car_setup_size), before);
        EXPECT_EQ(mem.u32(word_entry(0x80202FE8, 1, 0)), 1u << 16);
    }
}

} // namespace
} // namespace gamecode::main_d::testing
