#pragma once
// Read access to a mod's files, whether the mod is a zip package or a plain folder. Names are
// relative paths inside the mod ("mod.json", "mod_syms.bin"); nothing ever writes into a mod.
//
// A handle has no lock: its users read one mod from one thread at a time (opening, then
// loading, both under the runtime's mod-context lock). Failures are results, never exceptions.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "zarnik/mods/mod_errors.hpp"

struct zip;

namespace zarnik::mods {

struct ModFileRead {
    std::vector<uint8_t> bytes;  // empty when not found
    bool found = false;
};

class ModFileHandle {
public:
    // No file of a mod is read whole past this (a ROM patch that carries a whole 64 MiB ROM
    // still fits).
    static constexpr std::size_t max_file_size = 128u << 20;

    virtual ~ModFileHandle() = default;
    ModFileRead read_file(const std::string& name) { return read_file_bounded(name, max_file_size); }
    // Not found also when the file is larger than `max_bytes`.
    virtual ModFileRead read_file_bounded(const std::string& name, std::size_t max_bytes) = 0;
    virtual bool file_exists(const std::string& name) = 0;
};

// A zip package. The file stays open as long as the handle lives; its directory is read once.
// Entry names are matched exactly (case-sensitive, "/" between folders, no normalisation).
class ZipModFileHandle : public ModFileHandle {
public:
    // `error` becomes 0, 3 when the path is not a regular file that can be opened, or 4 when
    // it is no zip.
    ZipModFileHandle(const std::filesystem::path& path, ModOpenError& error);
    ~ZipModFileHandle() override;
    ZipModFileHandle(const ZipModFileHandle&) = delete;
    ZipModFileHandle& operator=(const ZipModFileHandle&) = delete;

    ModFileRead read_file_bounded(const std::string& name, std::size_t max_bytes) override;
    bool file_exists(const std::string& name) override;

    // The archive's entries in central-directory order, for the installer.
    std::size_t entry_count() const;
    std::optional<std::string> entry_name(std::size_t index) const;
    // Streams one entry in the archive's chunks to `write`; false when the entry cannot be
    // read whole or `write` refuses a chunk. Never holds the entry whole in memory.
    bool extract_entry(std::size_t index, const std::function<bool(std::span<const uint8_t>)>& write);
    // Whether an entry of exactly this name exists, letter case aside.
    bool contains_ignoring_case(const std::string& name) const;

private:
    ::zip* archive_ = nullptr;
};

// A plain folder; every read opens and closes its file.
class LooseModFileHandle : public ModFileHandle {
public:
    // `error` becomes 0, 3 when the path's attributes cannot be read, or 2 when it is no folder.
    LooseModFileHandle(const std::filesystem::path& path, ModOpenError& error);

    ModFileRead read_file_bounded(const std::string& name, std::size_t max_bytes) override;
    bool file_exists(const std::string& name) override;

private:
    std::filesystem::path folder_;
};

} // namespace zarnik::mods
