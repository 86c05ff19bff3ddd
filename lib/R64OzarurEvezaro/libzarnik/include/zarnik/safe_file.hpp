#pragma once
// Replacing the runtime's own files (save file, Controller Pak, configuration, mod list) so that
// a crash or a full disk never leaves the only copy half-written, and reading them back so that
// a damaged file never costs the good copy beside it.
//
// A writer opens the temporary twin (P + ".temp"), writes, closes, then finalises: a good P is
// copied to the backup twin (P + ".bak") through a temporary copy that is renamed into place,
// and the temporary twin is flushed to disk and renamed over P. A damaged P never becomes the
// backup. At every moment a good copy of the last values stands under P or under its backup.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <span>
#include <string_view>
#include <system_error>
#include <vector>

namespace zarnik {

std::filesystem::path temporary_twin(const std::filesystem::path& path);
std::filesystem::path backup_twin(const std::filesystem::path& path);
// "<name>.corrupt": where a damaged file is kept aside for the player.
std::filesystem::path corrupt_twin(const std::filesystem::path& path);

// ---- Reading a file of a fixed size (save memory, the Controller Pak) ----

enum class FixedFileSource {
    file,     // P, whole and of the right size
    backup,   // P was missing or damaged; its backup was whole
    damaged,  // neither was whole: what could be read, padded with zeros or cut
    none,     // neither exists: all zeros
};
struct FixedFileRead {
    std::vector<uint8_t> bytes;  // always the size asked for
    FixedFileSource source = FixedFileSource::none;
};

// P when it is a regular file of exactly `size` bytes, else its backup twin when that is. When
// neither is, what can be read of P (or of the backup when P is missing) is taken, and that
// damaged file is first kept aside as its corrupt twin and the player told once per run, the
// message naming `what` ("save file"). Anything but a regular file standing at P is moved
// aside too, so that the next write can put the file in place.
FixedFileRead read_fixed_size_file(const std::filesystem::path& path, std::size_t size, std::string_view what);

// ---- Writing ----

// Whether the file at P is good enough to become the backup; empty: any regular file is.
using BackupCheck = std::function<bool(const std::filesystem::path&)>;
// A regular file of exactly this size.
BackupCheck backup_of_size(std::uintmax_t size);

std::ofstream open_output_file_with_backup(const std::filesystem::path& path,
                                           std::ios::openmode mode = std::ios::binary);
// True once the temporary twin has taken P's place. On false P is untouched (the backup may
// have been refreshed from it).
bool finalize_output_file_with_backup(const std::filesystem::path& path, const BackupCheck& backup_check = {});

// Writes a whole file through a temporary file (the name plus `temporary_suffix`) that is flushed
// to disk and renamed over the name; on failure the old file is untouched, the temporary file
// removed and the system's reason returned.
std::error_code write_file_replacing(const std::filesystem::path& path, std::span<const uint8_t> bytes,
                                     const char* temporary_suffix = ".tmp");
// Its two halves, for a writer that decides only at the end whether the file still belongs in
// place: the twin P + ".tmp" written and flushed to disk (removed on failure), then renamed over
// P (removed when that fails). A twin never moved into place is discarded instead.
std::error_code write_synced_twin(const std::filesystem::path& path, std::span<const uint8_t> bytes,
                                  const char* temporary_suffix = ".tmp");
std::error_code move_synced_twin_into_place(const std::filesystem::path& path, const char* temporary_suffix = ".tmp");
void discard_synced_twin(const std::filesystem::path& path, const char* temporary_suffix = ".tmp");

// The steps of a finalisation, each just done, for crash tests that end the process there.
enum class ReplaceStep { backup_copied, backup_in_place, file_in_place };
void set_replace_step_hook(void (*hook)(ReplaceStep step));

} // namespace zarnik
