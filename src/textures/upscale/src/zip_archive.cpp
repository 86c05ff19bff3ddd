#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include <zip.h>

#include <zarnik/safe_file.hpp>

#include "vessik/upscale/image.hpp"
#include "vessik/upscale/pack_files.hpp"

namespace fs = std::filesystem;

namespace vessik::upscale {

// ---- Writer ----

struct ZipWriterState {
    fs::path path;
    fs::path spill; // one file per added entry until the archive is written
    std::vector<std::pair<std::string, fs::path>> entries;
    bool ok = false;
    bool finished = false;
};

namespace {

fs::path with_suffix(const fs::path& path, const char* suffix) {
    fs::path twin = path;
    twin += suffix;
    return twin;
}

void release_writer(ZipWriterState* state) {
    if (state == nullptr) {
        return;
    }
    std::error_code ec;
    fs::remove_all(state->spill, ec);
    if (!state->finished || !state->ok) {
        fs::remove(with_suffix(state->path, ".part"), ec);
    }
    delete state;
}

bool sync_file(const fs::path& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    bool ok = ::fsync(fd) == 0;
    return ::close(fd) == 0 && ok;
}

// Writes the spilled entries into "<path>.part" (libzip streams each one from its file).
bool write_archive(const ZipWriterState& state, const fs::path& part) {
    int error = 0;
    zip_t* archive = zip_open(part.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (archive == nullptr) {
        return false;
    }
    for (const auto& [name, file] : state.entries) {
        zip_source_t* source = zip_source_file_create(file.c_str(), 0, -1, nullptr);
        zip_int64_t index = source == nullptr ? -1 : zip_file_add(archive, name.c_str(), source, 0);
        if (index < 0) {
            if (source != nullptr) {
                zip_source_free(source);
            }
            zip_discard(archive);
            return false;
        }
        if (zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 1) != 0) {
            zip_discard(archive);
            return false;
        }
    }
    if (zip_close(archive) != 0) {
        zip_discard(archive);
        return false;
    }
    return true;
}

} // namespace

ZipWriter zip_writer_open(const fs::path& path) {
    ZipWriter writer(new ZipWriterState, release_writer);
    writer->path = path;
    writer->spill = with_suffix(path, ".part.d");
    std::error_code ec;
    fs::remove_all(writer->spill, ec);
    writer->ok = fs::create_directory(writer->spill, ec) && !ec; // never the parent: it must exist
    return writer;
}

bool zip_writer_add(ZipWriter& writer, std::string_view name, const std::vector<uint8_t>& bytes) {
    if (!writer->ok || writer->finished) {
        writer->ok = false;
        return false;
    }
    fs::path file = writer->spill / std::to_string(writer->entries.size());
    std::FILE* out = std::fopen(file.c_str(), "wb");
    bool ok = out != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    if (out != nullptr) {
        ok = std::fclose(out) == 0 && ok;
    }
    writer->ok = ok && !name.empty();
    if (writer->ok) {
        writer->entries.emplace_back(std::string(name), std::move(file));
    }
    return writer->ok;
}

bool zip_writer_finish(ZipWriter& writer) {
    if (!writer->ok || writer->finished) {
        writer->finished = true;
        writer->ok = false;
        return false;
    }
    writer->finished = true;
    const fs::path part = with_suffix(writer->path, ".part");
    std::error_code ec;
    bool ok;
    if (writer->entries.empty()) {
        // libzip writes no file for an empty archive: its end record alone.
        std::vector<uint8_t> end(22, 0);
        end[0] = 'P', end[1] = 'K', end[2] = 5, end[3] = 6;
        ok = write_file(writer->path, end);
    } else {
        fs::remove(part, ec);
        ok = write_archive(*writer, part) && sync_file(part);
        ok = ok && !zarnik::move_synced_twin_into_place(writer->path, ".part");
    }
    writer->ok = ok;
    fs::remove_all(writer->spill, ec);
    return ok;
}

void zip_writer_close(ZipWriter& writer) { writer.reset(); }

// ---- Reader ----

std::shared_ptr<ZipReader> ZipReader::open(const fs::path& path) {
    std::shared_ptr<ZipReader> reader(new ZipReader);
    // A FIFO or device in the archive's place must neither block nor be read.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return reader;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return reader;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    int error = 0;
    reader->archive_ = zip_fdopen(fd, ZIP_RDONLY, &error);
    if (reader->archive_ == nullptr) {
        ::close(fd);
    }
    return reader;
}

ZipReader::~ZipReader() {
    if (archive_ != nullptr) {
        zip_discard(archive_);
    }
}

bool ZipReader::read(std::string_view name, std::vector<uint8_t>& out) {
    if (archive_ == nullptr) {
        return false;
    }
    const std::string key(name);
    zip_int64_t index = zip_name_locate(archive_, key.c_str(), ZIP_FL_NOCASE);
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (index < 0 || zip_stat_index(archive_, zip_uint64_t(index), 0, &stat) != 0 ||
        (stat.valid & (ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD)) !=
            (ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD)) {
        return false;
    }
    // The declared size comes from the archive: it is believed only as far as the data could
    // hold it (deflate inflates at most about 1032 to 1).
    if (stat.size > kMaxEntryBytes || (stat.comp_method == ZIP_CM_STORE && stat.size > stat.comp_size) ||
        (stat.comp_method == ZIP_CM_DEFLATE && stat.size > stat.comp_size * 1032 + 64)) {
        return false;
    }
    zip_file_t* file = zip_fopen_index(archive_, zip_uint64_t(index), 0);
    if (file == nullptr) {
        return false;
    }
    std::vector<uint8_t> bytes(stat.size);
    zip_uint64_t done = 0;
    bool ok = true;
    while (ok && done < bytes.size()) {
        zip_int64_t got = zip_fread(file, bytes.data() + done, bytes.size() - done);
        ok = got > 0;
        done += ok ? zip_uint64_t(got) : 0;
    }
    // Reading on to the end is what makes libzip check the entry's CRC.
    uint8_t extra;
    ok = ok && zip_fread(file, &extra, 1) == 0;
    zip_fclose(file);
    if (ok) {
        out = std::move(bytes);
    }
    return ok;
}

std::vector<std::string> ZipReader::list() {
    std::vector<std::string> names;
    if (archive_ == nullptr) {
        return names;
    }
    const zip_int64_t count = zip_get_num_entries(archive_, 0);
    for (zip_int64_t i = 0; i < count; i++) {
        const char* name = zip_get_name(archive_, zip_uint64_t(i), 0);
        if (name == nullptr) {
            continue;
        }
        std::string text(name);
        if (!text.empty() && text.back() == '/') {
            continue;
        }
        if (text.size() > 511) {
            text.resize(511);
        }
        names.push_back(std::move(text));
    }
    return names;
}

} // namespace vessik::upscale
