#pragma once
// Writes small zips for the mod system's tests and fuzzers.
#include <zip.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace zarnik::mods::test {

using Files = std::vector<std::pair<std::string, std::string>>;  // name inside, contents

// A zip holding the files in this order (the archive's directory keeps it). False when libzip
// refuses (an empty or repeated name, among others).
inline bool write_zip(const std::filesystem::path& path, const Files& files) {
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (archive == nullptr) return false;
    for (const auto& [name, contents] : files) {
        // libzip keeps the buffer until the archive is closed: a copy that lives that long (and
        // none for an empty file, whose buffer libzip would not free).
        char* data = contents.empty() ? nullptr : static_cast<char*>(std::malloc(contents.size()));
        if (data != nullptr) std::memcpy(data, contents.data(), contents.size());
        zip_source_t* source = zip_source_buffer(archive, data, contents.size(), 1);
        if (source == nullptr || zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8) < 0) {
            zip_source_free(source);
            zip_discard(archive);
            return false;
        }
    }
    if (zip_close(archive) != 0) {
        zip_discard(archive);  // a failed close leaves the archive open
        return false;
    }
    return true;
}

} // namespace zarnik::mods::test
