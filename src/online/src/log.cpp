// Session log: one file per program run in the data folder's "online" folder.
#include "vessik/online/log.hpp"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "zarnikui/app_folder.hpp"

namespace vessik::online {

namespace fs = std::filesystem;

namespace {

struct SessionLog {
    std::mutex mutex;
    bool set_up = false;
    std::FILE* file = nullptr;
};

// Never destroyed: any thread may log until the process ends.
SessionLog& session_log() {
    static SessionLog& l = *new SessionLog;
    return l;
}

std::tm local_now() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    ::localtime_r(&t, &tm);
    return tm;
}

bool is_session_file(const fs::path& path) {
    std::string name = path.filename().string();
    return name.size() >= 8 && name.rfind("session_", 0) == 0 && path.extension() == ".txt";
}

// The folder, trimmed to the 19 newest session files, and the new file opened for appending.
std::FILE* set_up_file() {
    std::error_code ec;
    fs::path folder;
    try {
        folder = zarnikui::get_app_folder_path();
    } catch (const std::exception&) {
        // No data folder (or no program identifier yet): the lines go to standard error only.
        return nullptr;
    }
    if (folder.empty()) return nullptr;
    folder /= "online";
    fs::create_directories(folder, ec);
    std::vector<fs::path> old;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (is_session_file(it->path())) old.push_back(it->path());
    }
    std::sort(old.begin(), old.end());
    for (std::size_t i = 0; old.size() - i > 19; i++) fs::remove(old[i], ec);
    char name[64];
    std::tm tm = local_now();
    std::strftime(name, sizeof name, "session_%Y%m%d_%H%M%S.txt", &tm);
    return std::fopen((folder / name).c_str(), "a");
}

} // namespace

void log(const char* format, ...) {
    char message[2048];
    va_list args;
    va_start(args, format);
    int length = std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    // A cut message keeps its line end, so that it does not run into the next line of the log.
    std::size_t format_length = std::strlen(format);
    if (length >= int(sizeof message) && format_length > 0 && format[format_length - 1] == '\n') {
        message[sizeof message - 2] = '\n';
    }
    std::fputs(message, stderr);

    SessionLog& l = session_log();
    std::lock_guard lock(l.mutex);
    if (!l.set_up) {
        l.set_up = true;
        l.file = set_up_file();
    }
    if (l.file != nullptr) {
        char stamp[16];
        std::tm tm = local_now();
        std::strftime(stamp, sizeof stamp, "%H:%M:%S ", &tm);
        std::fputs(stamp, l.file);
        std::fputs(message, l.file);
        std::fflush(l.file);
    }
}

} // namespace vessik::online
