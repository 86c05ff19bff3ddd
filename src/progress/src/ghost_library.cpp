// The ghost library: names, listing, slots, the cache and the writer thread.
#include "vessik/progress/ghost_library.hpp"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "vessik/cars/car_registry.hpp"
#include "zarnik/game_registry.hpp"
#include "zarnik/safe_file.hpp"

namespace fs = std::filesystem;

namespace vessik::ghost {

namespace {

constexpr const char* extension = ".ghost";
// The longest file name the system takes, and what a ghost's name adds to its base name: "_",
// a player part of at most 16 characters, "_", a number of at most 10 digits and ".ghost".
constexpr std::size_t max_file_name = 255;
constexpr std::size_t player_and_number = 1 + 16 + 1 + 10 + 6;

bool c_alnum(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }

std::string narrow(const fs::path& path) { return path.string(); }

bool listable(const Header& header) { return header.tick_count != 0 && cars::car_available(header.car); }

} // namespace

std::string file_name(const Key& key) {
    char text[64];
    std::snprintf(text, sizeof text, "track%02d_%s%s_%dlap", key.track, key.backward != 0 ? "backward" : "forward",
                  key.mirror != 0 ? "_mirror" : "", key.laps);
    if (key.custom_track.empty()) return text;
    std::string rest = std::string(text).substr(7);
    std::string custom = key.custom_track;
    for (char& c : custom) {
        if (!c_alnum(c) && c != '-') c = '_';
    }
    std::size_t room = max_file_name - player_and_number - rest.size() - 4;
    if (custom.size() > room) custom.resize(room);
    return "mod-" + custom + rest;
}

std::string file_player_name(std::string_view name) {
    std::string out;
    for (char c : name) out.push_back(c_alnum(c) ? char(std::toupper(static_cast<unsigned char>(c))) : '_');
    return out.empty() ? "PLAYER" : out;
}

Library::Library(fs::path folder) : folder_(std::move(folder)) {}

Library::~Library() {
    {
        std::lock_guard lock(queue_mutex_);
        stopping_ = true;
    }
    queue_cv_.notify_all();
    if (writer_.joinable()) writer_.join();
}

void Library::tell_unreadable(const fs::path& path, const std::string& why) {
    if (!told_unreadable_.insert(path).second) return;
    std::printf("[ghost] Skipped %s: %s\n", narrow(path).c_str(), why.c_str());
    std::fflush(stdout);
}

std::map<fs::path, Header> Library::gather_runs(const Key& key) {
    std::lock_guard lock(mutex_);
    std::string prefix = file_name(key) + "_";
    std::map<fs::path, Header> runs;
    std::error_code ec;
    for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& path = it->path();
        if (!narrow(path.filename()).starts_with(prefix) || path.extension() != extension) continue;
        Header header;
        std::string why;
        if (read_header(path, header, &why)) runs[path] = header;
        else tell_unreadable(path, why);
    }
    for (const auto& [path, record] : cache) {
        if (narrow(path.filename()).starts_with(prefix)) runs[path] = record->header;
    }
    std::erase_if(runs, [](const auto& run) { return !std::isfinite(run.second.time); });
    return runs;
}

void Library::list_files(const Key& key, bool reset) {
    std::lock_guard lock(mutex_);
    list.clear();
    for (const auto& [path, header] : gather_runs(key)) {
        if (listable(header)) list.push_back(ListEntry{path, header});
    }
    std::stable_sort(list.begin(), list.end(),
                     [](const ListEntry& a, const ListEntry& b) { return a.header.time < b.header.time; });
    if (reset) {
        listed_key = key;
        menu_row = 0;
        slots = {};
        if (!list.empty()) slots[0] = list.front().path;
    }
    for (fs::path& slot : slots) {
        bool listed = std::any_of(list.begin(), list.end(), [&](const ListEntry& e) { return e.path == slot; });
        if (!slot.empty() && !listed) slot.clear();
    }
}

void Library::save(const fs::path& path, std::shared_ptr<const Ghost> record) {
    std::lock_guard lock(mutex_);
    cache[path] = record;
    std::lock_guard queue_lock(queue_mutex_);
    if (!writer_.joinable()) {
        try {
            writer_ = std::thread([this] { writer_loop(); });
        } catch (const std::system_error&) {
            // The run stays in the cache for this session; it cannot reach the disk.
            std::printf("[ghost] Failed to save %s\n", narrow(path).c_str());
            std::fflush(stdout);
            return;
        }
    }
    queue_.push_back(Save{path, std::move(record)});
    queue_cv_.notify_all();
}

void Library::remove(const fs::path& path) {
    std::lock_guard lock(mutex_);
    cache.erase(path);
    {
        std::lock_guard queue_lock(queue_mutex_);
        std::erase_if(queue_, [&](const Save& s) { return s.path == path; });
    }
    std::error_code ignored;
    fs::remove(path, ignored);
}

bool Library::flush(std::chrono::milliseconds limit) {
    std::unique_lock lock(queue_mutex_);
    return queue_cv_.wait_for(lock, limit, [this] { return queue_.empty() && !writing_; });
}

void Library::writer_loop() {
    std::unique_lock lock(queue_mutex_);
    for (;;) {
        queue_cv_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (queue_.empty()) return;
        Save next = std::move(queue_.front());
        queue_.pop_front();
        writing_ = true;
        lock.unlock();
        write(next);
        next = Save{};
        lock.lock();
        writing_ = false;
        queue_cv_.notify_all();
    }
}

void Library::write(const Save& save) {
    std::error_code ignored;
    fs::create_directories(save.path.parent_path(), ignored);
    std::vector<uint8_t> bytes = encode_file(*save.record);
    bool saved = !zarnik::write_synced_twin(save.path, bytes);
    if (saved) {
        // Only a ghost still kept takes its name: one pruned meanwhile must not come back.
        std::lock_guard lock(mutex_);
        auto kept = cache.find(save.path);
        if (kept != cache.end() && kept->second == save.record) {
            saved = !zarnik::move_synced_twin_into_place(save.path);
        } else {
            zarnik::discard_synced_twin(save.path);
            return;
        }
    }
    if (!saved) {
        std::printf("[ghost] Failed to save %s\n", narrow(save.path).c_str());
        std::fflush(stdout);
    }
}

namespace {

std::atomic<Library*> program_library{nullptr};

} // namespace

fs::path folder() { return zarnik::get_data_folder() / "saves" / "ghosts"; }

Library& library() {
    // Never destroyed: the program leaves by a quick exit after `flush_saves`.
    static Library& instance = *[] {
        auto* made = new Library(folder());
        program_library.store(made);
        return made;
    }();
    return instance;
}

void list_files(const Key& key, bool reset) { library().list_files(key, reset); }

bool flush_saves(std::chrono::milliseconds limit) {
    Library* made = program_library.load();
    return made == nullptr || made->flush(limit);
}

} // namespace vessik::ghost
