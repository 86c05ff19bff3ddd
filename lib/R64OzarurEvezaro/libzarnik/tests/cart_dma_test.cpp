#include "zarnik/cart_dma.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

#include "ozarur/game_memory.hpp"
#include "ozarur/message_queues.hpp"
#include "zarnik/game_registry.hpp"
#include "zarnik/game_start.hpp"

namespace zarnik {
namespace {

using ozarur::game_byte;
using ozarur::game_word;

constexpr uint32_t queue = 0x8010'0000u;
constexpr uint32_t target = 0x8011'0000u;
constexpr uint32_t stack = 0x8012'0000u;

uint8_t* test_rdram() {
    static uint8_t* rdram = ozarur::reserve_game_memory();
    return rdram;
}

class CartDmaTest : public ::testing::Test {
protected:
    void SetUp() override {
        rdram = test_rdram();
        std::memset(ozarur::game_pointer(rdram, queue), 0, 0x30000);
        std::vector<uint8_t> rom(0x2000);
        for (size_t i = 0; i < rom.size(); i++) {
            rom[i] = uint8_t(i * 7 + 1);
        }
        rom[0] = 0x80, rom[1] = 0x37, rom[2] = 0x12, rom[3] = 0x40;
        set_rom_contents(std::move(rom));
        ozarur::reset_host_messages_for_tests();
        ozarur::create_mesg_queue(rdram, queue, queue + 0x100, 8);
        set_save_type(SaveType::none);
    }
    void TearDown() override {
        ozarur::reset_host_messages_for_tests();
        reset_game_registry_for_tests();
    }
    // Completion messages that reached the queue.
    int32_t completions() {
        ozarur::drain_host_messages(rdram);
        return int32_t(game_word(rdram, queue + 0x08));
    }
    uint8_t* rdram = nullptr;
};

TEST_F(CartDmaTest, RomReadsLandInCartridgeOrder) {
    do_dma(rdram, queue, int32_t(target), rom_physical_base, 4, 0);
    EXPECT_EQ(game_word(rdram, target), 0x80371240u);
    EXPECT_EQ(completions(), 1);

    game_word(rdram, target + 0x10) = 0xAAAAAAAA;
    do_dma(rdram, queue, int32_t(target + 0x11), rom_physical_base + 5, 1, 0);
    EXPECT_EQ(game_word(rdram, target + 0x10), 0xAA24AAAAu);  // exactly one byte (5 * 7 + 1)

    do_dma(rdram, queue, int32_t(target), rom_physical_base, 0, 0);
    EXPECT_EQ(completions(), 3);  // a length of 0 still completes
}

TEST_F(CartDmaTest, ReadsPastTheRomEndGiveZeros) {
    game_word(rdram, target) = 0xFFFFFFFF;
    game_word(rdram, target + 4) = 0xFFFFFFFF;
    do_dma(rdram, queue, int32_t(target), rom_physical_base + 0x1FFE, 8, 0);
    EXPECT_EQ(game_word(rdram, target), (uint32_t(uint8_t(0x1FFE * 7 + 1)) << 24) | (uint32_t(uint8_t(0x1FFF * 7 + 1)) << 16));
    EXPECT_EQ(game_word(rdram, target + 4), 0u);
    read_rom(rdram, int32_t(target), 0x1F00'0000u, 4);  // far beyond the image
    EXPECT_EQ(game_word(rdram, target), 0u);
    EXPECT_EQ(completions(), 1);
}

TEST_F(CartDmaTest, UnknownRegionWarnsAndStillCompletes) {
    game_word(rdram, target) = 0x12345678;
    ::testing::internal::CaptureStderr();
    do_dma(rdram, queue, int32_t(target), 0x0400'0000u, 4, 0);
    do_dma(rdram, queue, int32_t(target), 0x0400'0000u, 4, 1);
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("[WARN] PI DMA read from unknown region, phys address 0x04000000"), std::string::npos);
    EXPECT_NE(err.find("[WARN] PI DMA write to unknown region, phys address 0x04000000"), std::string::npos);
    EXPECT_EQ(game_word(rdram, target), 0x12345678u);
    EXPECT_EQ(completions(), 2);
}

TEST_F(CartDmaTest, StartDmaAddressesTheRomWhateverTheHighBits) {
    ozarur::GameContext ctx;
    ozarur::reset_context(ctx);
    ozarur::set_gpr32(ctx, ozarur::reg::sp, stack);
    game_word(rdram, stack + 16) = target;
    game_word(rdram, stack + 20) = 8;
    game_word(rdram, stack + 24) = queue;
    for (uint32_t device : {0x0000'1000u, 0xB000'1000u}) {
        game_word(rdram, target) = 0;
        ozarur::set_gpr32(ctx, ozarur::reg::a2, 0);
        ozarur::set_gpr32(ctx, ozarur::reg::a3, device);
        ctx.gpr[ozarur::reg::v0] = 5;
        osPiStartDma_zarnik(rdram, &ctx);
        EXPECT_EQ(ctx.gpr[ozarur::reg::v0], 0);
        uint32_t expected = 0;
        for (uint32_t i = 0; i < 4; i++) {
            expected = (expected << 8) | uint8_t((0x1000 + i) * 7 + 1);
        }
        EXPECT_EQ(game_word(rdram, target), expected) << std::hex << device;
    }
    EXPECT_EQ(completions(), 2);
}

TEST_F(CartDmaTest, CartridgeHandle) {
    for (uint32_t i = 0; i < 16; i += 4) {
        game_word(rdram, cart_handle_address + i) = 0xEEEEEEEE;
    }
    ozarur::GameContext ctx;
    ozarur::reset_context(ctx);
    osCartRomInit_zarnik(rdram, &ctx);
    EXPECT_EQ(uint64_t(ctx.gpr[ozarur::reg::v0]), 0xFFFF'FFFF'8080'0000ull);
    EXPECT_EQ(game_word(rdram, cart_handle_address + 0), 0xEEEEEEEEu);
    EXPECT_EQ(game_word(rdram, cart_handle_address + 4), 0x00EEEEEEu);
    EXPECT_EQ(game_word(rdram, cart_handle_address + 8), 0xEE00EEEEu);
    EXPECT_EQ(game_word(rdram, cart_handle_address + 12), 0xB0000000u);
}

TEST(CartRoutinesTest, TableCompletesTheBootSectionsReplacements) {
    std::set<uint32_t> addresses;
    for (auto routines : {ozarur::replaced_system_routines(), replaced_cartridge_routines()}) {
        for (const ozarur::ReplacedRoutine& r : routines) {
            EXPECT_TRUE(addresses.insert(r.vram).second) << r.name;
        }
    }
    EXPECT_EQ(addresses.size(), 57u);
}

TEST_F(CartDmaTest, RefusedTransfersEndTheProgram) {
    EXPECT_EXIT(do_dma(rdram, queue, int32_t(target), rom_physical_base, 4, 1), ::testing::ExitedWithCode(1),
                "ROM DMA write unimplemented");
    EXPECT_EXIT(do_dma(rdram, queue, int32_t(target), sram_physical_base, 4, 0), ::testing::ExitedWithCode(1),
                "Attempted to use SRAM saving with other save type");
    ozarur::GameContext ctx;
    ozarur::reset_context(ctx);
    EXPECT_EXIT(osEPiRawStartDma_zarnik(rdram, &ctx), ::testing::ExitedWithCode(1),
                "osEPiRawStartDma_zarnik.*Function osEPiRawStartDma_zarnik");
}

} // namespace
} // namespace zarnik
