#include "zarnik/cart_dma.hpp"

#include <cstdio>

#include "ozarur/error.hpp"
#include "ozarur/game_memory.hpp"
#include "ozarur/message_queues.hpp"
#include "zarnik/game_registry.hpp"
#include "zarnik/game_start.hpp"
#include "zarnik/save_memory.hpp"

namespace zarnik {

namespace {

constexpr const char* other_save_type_message = "Attempted to use SRAM saving with other save type";

void post_completion(uint32_t queue) { ozarur::post_host_message(queue, 0, false, true); }

} // namespace

void read_rom(uint8_t* rdram, int32_t address, uint32_t physical, uint32_t length) {
    std::span<const uint8_t> rom = get_rom();
    uint64_t offset = uint64_t(physical) - rom_physical_base;
    for (uint32_t i = 0; i < length; i++) {
        uint64_t at = offset + i;
        ozarur::game_byte(rdram, uint32_t(address) + i) = at < rom.size() ? rom[at] : 0;
    }
}

void do_dma(uint8_t* rdram, uint32_t queue, int32_t address, uint32_t physical, uint32_t length, uint32_t direction) {
    if (direction != uint32_t(DmaDirection::read)) {
        if (physical >= rom_physical_base) {
            std::fprintf(stderr, "ROM DMA write unimplemented\n");
            OZARUR_FATAL_EXIT(1);
        }
        if (physical < sram_physical_base) {
            std::fprintf(stderr, "[WARN] PI DMA write to unknown region, phys address 0x%08X\n", physical);
            post_completion(queue);  // nothing moved, but the game must not wait for ever
            return;
        }
        if (!is_sram_save()) {
            ozarur::show_error_message(other_save_type_message);
            OZARUR_FATAL_EXIT(1);
        }
        save_write(rdram, address, physical - sram_physical_base, length);
    } else {
        if (physical >= rom_physical_base) {
            read_rom(rdram, address, physical, length);
        } else if (physical < sram_physical_base) {
            std::fprintf(stderr, "[WARN] PI DMA read from unknown region, phys address 0x%08X\n", physical);
            post_completion(queue);
            return;
        } else {
            if (!is_sram_save()) {
                ozarur::show_error_message(other_save_type_message);
                OZARUR_FATAL_EXIT(1);
            }
            save_read(rdram, address, physical - sram_physical_base, length);
        }
    }
    post_completion(queue);
}

void osPiStartDma_zarnik(uint8_t* rdram, ozarur::GameContext* ctx) {
    using ozarur::arg_u32;
    namespace reg = ozarur::reg;
    uint32_t direction = arg_u32(*ctx, reg::a2);
    // Every transfer started this way addresses the cartridge ROM, whatever its high bits.
    uint32_t physical = (arg_u32(*ctx, reg::a3) & 0x0FFF'FFFFu) | rom_physical_base;
    uint32_t sp = arg_u32(*ctx, reg::sp);
    int32_t address = int32_t(ozarur::game_word(rdram, sp + 16));
    uint32_t length = ozarur::game_word(rdram, sp + 20);
    uint32_t queue = ozarur::game_word(rdram, sp + 24);
    do_dma(rdram, queue, address, physical, length, direction);
    ozarur::set_result(*ctx, 0);
}

void osCartRomInit_zarnik(uint8_t* rdram, ozarur::GameContext* ctx) {
    ozarur::game_byte(rdram, cart_handle_address + 0x4) = 0;
    ozarur::game_byte(rdram, cart_handle_address + 0x9) = 0;
    ozarur::game_word(rdram, cart_handle_address + 0xC) = 0xB000'0000u;
    ozarur::set_result(*ctx, cart_handle_address);
}

void pi_manager_stub_80006120(uint8_t*, ozarur::GameContext*) {}

void osEPiRawStartDma_zarnik(uint8_t*, ozarur::GameContext*) {
    ozarur::show_error_message(
        "Stub `osEPiRawStartDma_zarnik` called!\n"
        "Games do not normally call this routine directly, so the system routine that uses it was not identified "
        "under its proper name when the game was translated.\n"
        "Make sure that every system routine of the game is identified; if the problem remains, report it to the "
        "runtime's maintainers with the game and the steps that lead to it.\n"
        "The application will now close.");
    OZARUR_FATAL_EXIT(1);
}

std::span<const ozarur::ReplacedRoutine> replaced_cartridge_routines() {
    static constexpr ozarur::ReplacedRoutine routines[] = {
        {0x80006120, "pi_manager_stub_80006120", pi_manager_stub_80006120},
        {0x80006590, "osPiStartDma_zarnik", osPiStartDma_zarnik},
        {0x800108C0, "osEPiRawStartDma_zarnik", osEPiRawStartDma_zarnik},
        {0x80010500, "osCartRomInit_zarnik", osCartRomInit_zarnik},
    };
    return routines;
}

} // namespace zarnik
