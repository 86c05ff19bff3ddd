#pragma once
// Texture packs and the mod that carries the user's installed upscales: the two manifest texts
// exactly as the renderer's pack reader and the mod loader read them, and zip archives
// (libzip). A writer spills each added entry to disk and streams the archive into
// "<path>.part", renamed over the path when finished, so neither the whole archive nor all of
// its entries are ever held in memory. A reader refuses entries it could not hold.
//
// One thread at a time per handle; different handles are independent.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct zip;

namespace vessik::upscale {

// ---- Manifests ----

struct PackTexture {
    std::string path;             // inside the pack; its extension is dropped in the manifest
    std::vector<uint64_t> hashes; // the renderer's texture hashes it replaces
    const char* shift = "";       // the renderer's shift mode, written as is
};

// "prism.json": one line per (picture, hash), hash version 5.
std::string write_pack_json(const std::vector<PackTexture>& textures);
// "mod.json" of the mod that carries an installed pack.
std::string write_mod_json(std::string_view id, std::string_view display_name, std::string_view description);
// The text between double quotes, with a backslash before each backslash and double quote.
void append_json_string(std::string& out, std::string_view text);

// ---- Writing archives ----

struct ZipWriterState;
using ZipWriter = std::unique_ptr<ZipWriterState, void (*)(ZipWriterState*)>;

// Starts an archive that finish puts at `path`. Entries wait in "<path>.part.d" until then.
ZipWriter zip_writer_open(const std::filesystem::path& path);
// Adds one entry (deflate level 1); false when this or any earlier step failed, or after finish.
bool zip_writer_add(ZipWriter& writer, std::string_view name, const std::vector<uint8_t>& bytes);
// Writes the archive and renames it over the path; once only, and false (nothing at the path)
// after any failure.
bool zip_writer_finish(ZipWriter& writer);
// Releases the writer and removes what an unfinished archive left behind.
void zip_writer_close(ZipWriter& writer);

// ---- Reading archives ----

class ZipReader {
public:
    // Entries larger than this, or larger than their compressed data can inflate to, read as
    // absent.
    static constexpr uint64_t kMaxEntryBytes = 512ull << 20;

    // A regular file only; a reader that failed to open answers every read with false.
    static std::shared_ptr<ZipReader> open(const std::filesystem::path& path);
    ~ZipReader();
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;

    bool is_open() const { return archive_ != nullptr; }
    // The entry whose full name matches, letter case ignored.
    bool read(std::string_view name, std::vector<uint8_t>& out);
    // Every entry that is not a folder, in archive order; names cut to 511 bytes.
    std::vector<std::string> list();

private:
    ZipReader() = default;
    ::zip* archive_ = nullptr;
};

} // namespace vessik::upscale
