#pragma once
// The Controller Pak of controller 0: natives that the game's pak manager calls in place of the
// console's pak routines. They work on one image held in host memory, keep its file system
// consistent, repair it when it is opened, and write the whole image to the ".mpk" file beside
// the save file after every change (through the ".temp"/".bak" twins).
//
// Every native holds the pak lock for its whole work, file writing included. Arguments come in
// a0..a3 and the stack words from sp + 16; the result code goes in v0.
#include <cstdint>
#include <filesystem>
#include <functional>

#include "ozarur/game_context.hpp"
#include "zarnik/pak_image.hpp"

namespace zarnik {

// Result codes, the console's own numbering, which the game's pak manager knows.
enum PakResult : uint32_t {
    pak_ok = 0,
    pak_no_pack = 1,        // no pak on this channel (only channel 0 has one)
    pak_inconsistent = 3,   // a broken page chain
    pak_transfer_failed = 4, // the image could not be written to its file
    pak_invalid = 5,        // bad argument, or no such file
    pak_data_full = 7,
    pak_dir_full = 8,
    pak_exists = 9,
    pak_device = 11,        // opened on a channel other than 0
};

// The game's pak record in game memory.
namespace pak_record {
inline constexpr uint32_t status = 0x00;
inline constexpr uint32_t queue = 0x04;
inline constexpr uint32_t channel = 0x08;
inline constexpr uint32_t id_block = 0x0C;
inline constexpr uint32_t label = 0x2C;
inline constexpr uint32_t version = 0x4C;
inline constexpr uint32_t dir_size = 0x50;
inline constexpr uint32_t inode_table = 0x54;
inline constexpr uint32_t minode_table = 0x58;
inline constexpr uint32_t dir_table = 0x5C;
inline constexpr uint32_t inode_start_page = 0x60;
inline constexpr uint32_t banks = 0x64;
inline constexpr uint32_t activebank = 0x65;
} // namespace pak_record

void cpak_open_file(uint8_t* rdram, ozarur::GameContext* context);
void cpak_repair(uint8_t* rdram, ozarur::GameContext* context);
void cpak_free_bytes(uint8_t* rdram, ozarur::GameContext* context);
void cpak_find_file(uint8_t* rdram, ozarur::GameContext* context);
void cpak_allocate_file(uint8_t* rdram, ozarur::GameContext* context);
void cpak_delete_file(uint8_t* rdram, ozarur::GameContext* context);
void cpak_check_file(uint8_t* rdram, ozarur::GameContext* context);
void cpak_manager_request(uint8_t* rdram, ozarur::GameContext* context);

// Where the save file lies: the pak file is it with the extension ".mpk". By default the save
// memory's current save file; null restores the default.
void set_pak_save_path_source(std::function<std::filesystem::path()> source);
std::filesystem::path pak_file_path();
// Random values for new identity blocks (tests make them repeatable).
void set_pak_random_source(PakRandom random);
// A copy of the image, taken under the pak lock.
PakImage pak_image_snapshot();

} // namespace zarnik
