#pragma once
// Save memory: a host image of the cartridge's save memory, filled from the save file when the
// game starts and written back by the saving thread a short while after the game changes it,
// so that a burst of small changes costs one file write.
//
// Threads: `init_saving` on the Game Start Thread before the game's entry runs; `save_write`,
// `save_read` and `change_save_file` on game threads; `join_saving_thread` on the main thread
// at stop. The save buffer mutex guards the buffer and the file path; the saving thread writes
// from a copy taken under it.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace zarnik {

// "saves" in the data folder, then the optional subfolder, then the name followed by ".bin".
// Empty while the game runs without saves (their folder could not be made).
void set_save_file_path(const std::string& subfolder, const std::string& name);
std::filesystem::path get_save_file_path();

// Default path (the id of the game being started, as the start read it: the program may be told
// to end meanwhile, which clears the choice), buffer sized by the running save type, file read,
// saving thread started.
void init_saving(uint8_t* rdram, const std::string& game_id);

// Game memory <-> save buffer, byte by byte through the game's byte mapping. Bytes beyond the
// buffer are not stored, and read as 0.
void save_write(uint8_t* rdram, int32_t address, uint32_t offset, uint32_t length);
void save_read(uint8_t* rdram, int32_t address, uint32_t offset, uint32_t length);

// Fills the buffer from the current file, or from its backup twin when the file is missing or
// of the wrong size (zeros when neither exists). A folder that cannot be made is reported once
// and the game runs without saves; nothing is thrown.
void save_read_file();
// Writes the buffer safely; on failure shows the save-folder message and keeps the changes.
bool save_write_file();

// Waits until the changes made so far are in the old file, then switches and reads the new
// file. Once the saving thread has ended it writes pending changes itself instead of waiting.
void change_save_file(const std::string& subfolder, const std::string& name);

// Ends with the exit flag; changes not yet written are written before the thread ends.
void join_saving_thread();

// A copy of the buffer, and how many times the file was written (only grows).
std::vector<uint8_t> save_buffer_copy();
uint64_t save_file_writes();

} // namespace zarnik
