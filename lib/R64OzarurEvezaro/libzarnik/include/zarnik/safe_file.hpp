#pragma once
// Replacing the runtime's own files (save file, Controller Pak, configuration, mod list) so that
// a crash or a full disk never leaves the only copy half-written.
//
// A writer opens the temporary twin (P + ".temp"), writes, closes, then finalises: the old file
// is kept as the backup twin (P + ".bak"), the temporary twin is flushed to disk and renamed over
// P in one step. Readers fall back to the backup when P cannot be opened or has the wrong size.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <span>

namespace zarnik {

std::filesystem::path temporary_twin(const std::filesystem::path& path);
std::filesystem::path backup_twin(const std::filesystem::path& path);

// A stream on P or, when P cannot be opened (or its size differs from `expected_size` when one
// is given), on its backup twin. The stream is closed when neither opens.
std::ifstream open_input_file_with_backup(const std::filesystem::path& path,
                                          std::ios::openmode mode = std::ios::binary,
                                          std::optional<std::uintmax_t> expected_size = std::nullopt);
std::ifstream open_backup_input_file(const std::filesystem::path& path, std::ios::openmode mode = std::ios::binary);
std::ofstream open_output_file_with_backup(const std::filesystem::path& path,
                                           std::ios::openmode mode = std::ios::binary);
// True once the temporary twin has taken P's place. On false P is untouched.
bool finalize_output_file_with_backup(const std::filesystem::path& path);

// Writes a whole file through a temporary file that is flushed to disk and renamed over the
// name; on failure the old file is untouched and the temporary file removed.
bool write_file_replacing(const std::filesystem::path& path, std::span<const uint8_t> bytes);

} // namespace zarnik
