#include "zarnik/mods/mod_file_handle.hpp"

#include <unistd.h>
#include <zip.h>

#include "ozarur/platform/file_read.hpp"

namespace zarnik::mods {

namespace fs = std::filesystem;

ZipModFileHandle::ZipModFileHandle(const fs::path& path, ModOpenError& error) {
    // Opened through the platform's reader, so that a FIFO or device in the package's place
    // is refused rather than waited on.
    std::error_code open_error;
    int fd = ozarur::platform::open_regular_file(path, open_error);
    if (fd < 0) {
        error = ModOpenError::file_error;
        return;
    }
    int zip_error = 0;
    archive_ = zip_fdopen(fd, 0, &zip_error);
    if (archive_ == nullptr) {
        ::close(fd);
        error = zip_error == ZIP_ER_READ || zip_error == ZIP_ER_SEEK || zip_error == ZIP_ER_MEMORY
                    ? ModOpenError::file_error
                    : ModOpenError::invalid_zip;
        return;
    }
    error = ModOpenError::good;
}

ZipModFileHandle::~ZipModFileHandle() {
    if (archive_ != nullptr) {
        zip_discard(archive_);
    }
}

ModFileRead ZipModFileHandle::read_file_bounded(const std::string& name, std::size_t max_bytes) {
    zip_int64_t index = archive_ ? zip_name_locate(archive_, name.c_str(), 0) : -1;
    if (index < 0) {
        return {};
    }
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive_, zip_uint64_t(index), 0, &stat) != 0 || (stat.valid & ZIP_STAT_SIZE) == 0 ||
        stat.size > max_bytes) {
        return {};
    }
    zip_file_t* file = zip_fopen_index(archive_, zip_uint64_t(index), 0);
    if (file == nullptr) {
        return {};
    }
    ModFileRead result;
    result.bytes.resize(std::size_t(stat.size));
    zip_int64_t got = result.bytes.empty() ? 0 : zip_fread(file, result.bytes.data(), result.bytes.size());
    // One more byte must not come: an entry longer than its directory says is damaged.
    uint8_t extra = 0;
    bool longer = got >= 0 && zip_fread(file, &extra, 1) > 0;
    zip_fclose(file);
    if (got < 0 || uint64_t(got) != stat.size || longer) {
        return {};
    }
    result.found = true;
    return result;
}

bool ZipModFileHandle::file_exists(const std::string& name) {
    return archive_ != nullptr && zip_name_locate(archive_, name.c_str(), 0) >= 0;
}

std::size_t ZipModFileHandle::entry_count() const {
    zip_int64_t count = archive_ ? zip_get_num_entries(archive_, 0) : 0;
    return count > 0 ? std::size_t(count) : 0;
}

std::optional<std::string> ZipModFileHandle::entry_name(std::size_t index) const {
    const char* name = archive_ ? zip_get_name(archive_, zip_uint64_t(index), 0) : nullptr;
    if (name == nullptr) {
        return std::nullopt;
    }
    return std::string(name);
}

bool ZipModFileHandle::extract_entry(std::size_t index, const std::function<bool(std::span<const uint8_t>)>& write) {
    zip_file_t* file = archive_ ? zip_fopen_index(archive_, zip_uint64_t(index), 0) : nullptr;
    if (file == nullptr) {
        return false;
    }
    std::vector<uint8_t> chunk(64u << 10);
    bool ok = true;
    for (;;) {
        zip_int64_t got = zip_fread(file, chunk.data(), chunk.size());
        if (got < 0) {
            ok = false;
            break;
        }
        if (got == 0) {
            break;
        }
        if (!write(std::span<const uint8_t>(chunk.data(), std::size_t(got)))) {
            ok = false;
            break;
        }
    }
    // Closing reports a checksum that does not match what was read.
    if (zip_fclose(file) != 0) {
        ok = false;
    }
    return ok;
}

bool ZipModFileHandle::contains_ignoring_case(const std::string& name) const {
    return archive_ != nullptr && zip_name_locate(archive_, name.c_str(), ZIP_FL_NOCASE) >= 0;
}

LooseModFileHandle::LooseModFileHandle(const fs::path& path, ModOpenError& error) : folder_(path) {
    std::error_code ec;
    fs::file_status status = fs::status(path, ec);
    if (ec) {
        error = ModOpenError::file_error;
    } else if (!fs::is_directory(status)) {
        error = ModOpenError::not_file_or_folder;
    } else {
        error = ModOpenError::good;
    }
}

ModFileRead LooseModFileHandle::read_file_bounded(const std::string& name, std::size_t max_bytes) {
    ozarur::platform::FileBytes file = ozarur::platform::read_regular_file(folder_ / fs::path(name), max_bytes);
    if (!file) {
        return {};
    }
    return {std::move(file.bytes), true};
}

bool LooseModFileHandle::file_exists(const std::string& name) {
    std::error_code ec;
    fs::file_status status = fs::status(folder_ / fs::path(name), ec);
    return !ec && fs::exists(status) && !fs::is_directory(status);
}

} // namespace zarnik::mods
