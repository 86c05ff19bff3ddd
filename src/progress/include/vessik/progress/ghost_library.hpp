#pragma once
// The ghost library: the ".ghost" files of every race in one folder, named after the race they
// belong to; the list of ghosts that fit the coming race, fastest first; the three chosen ghosts
// (the slots) kept valid against that list; the cache of every ghost loaded or recorded since
// the program started, shared with playback; and the writer thread that puts kept runs on disk.
//
// Everything but the writer runs on the game's thread with the library's recursive mutex held
// (playback holds it while the game's car step runs, and recording takes it again inside). The
// writer takes it only to decide whether a written file may still take its name: a ghost pruned
// while its save was pending is never written back. The program's normal stop calls
// `flush_saves` before it leaves.
#include <array>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "vessik/progress/ghost.hpp"

namespace vessik::ghost {

// Which race a ghost belongs to. A track code of -1 matches no race.
struct Key {
    int32_t track = -1;
    uint8_t backward = 0;
    uint8_t mirror = 0;
    int32_t laps = 0;
    std::string custom_track;  // the custom track's identifying text, empty for other tracks
    bool operator==(const Key&) const = default;
};

// The key's base name, such as track03_backward_mirror_3lap or mod-Lava_Pit_forward_3lap. A
// custom track's part is cut so that a whole ghost file name still fits in 255 bytes.
std::string file_name(const Key& key);
// A player name as file names carry it: letters and digits in upper case, anything else an
// underscore; "PLAYER" for an empty name.
std::string file_player_name(std::string_view name);

struct ListEntry {
    std::filesystem::path path;
    Header header;
};

inline constexpr int ghost_slot_count = 3;

class Library {
public:
    // `folder` is where the ghosts live; it is made by the first save.
    explicit Library(std::filesystem::path folder);
    // Finishes the queued saves, then stops the writer.
    ~Library();
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    const std::filesystem::path& folder() const { return folder_; }
    std::recursive_mutex& mutex() { return mutex_; }

    // ---- With the mutex held ----
    // Rebuilds the list for the key and drops slots whose ghost left it; with reset the key
    // becomes the listed key, the menu row 0 and slot 0 the fastest ghost, the others empty.
    void list_files(const Key& key, bool reset);
    // The kept runs of a race: every readable ".ghost" file named for it and every cached one
    // (whose header wins over its file's). A run whose time is no number or infinite is left
    // out: it can be neither sorted nor pruned.
    std::map<std::filesystem::path, Header> gather_runs(const Key& key);
    // Puts a kept record into the cache under its path and queues its file.
    void save(const std::filesystem::path& path, std::shared_ptr<const Ghost> record);
    // Forgets a ghost: its cache entry, its pending save and its file.
    void remove(const std::filesystem::path& path);

    std::vector<ListEntry> list;
    std::array<std::filesystem::path, ghost_slot_count> slots;
    Key listed_key;
    int menu_row = 0;
    std::map<std::filesystem::path, std::shared_ptr<const Ghost>> cache;

    // ---- Any thread ----
    // Waits until every queued save is done or `limit` has passed; true when none is left.
    bool flush(std::chrono::milliseconds limit);

private:
    struct Save {
        std::filesystem::path path;
        std::shared_ptr<const Ghost> record;
    };
    void writer_loop();
    void write(const Save& save);
    void tell_unreadable(const std::filesystem::path& path, const std::string& why);

    std::filesystem::path folder_;
    std::recursive_mutex mutex_;
    std::set<std::filesystem::path> told_unreadable_;

    // The writer's queue, behind its own lock; the library mutex may be held when it is taken,
    // never the reverse. The thread starts with the first save and is joined by the destructor.
    std::mutex queue_mutex_;
    std::condition_variable queue_cv_;
    std::deque<Save> queue_;
    bool writing_ = false;
    bool stopping_ = false;
    std::thread writer_;
};

// ---- The program's library, on the data folder's "saves/ghosts" ----
std::filesystem::path folder();
Library& library();
void list_files(const Key& key, bool reset);
// The program's normal stop: the queued saves get at most `limit` to finish.
bool flush_saves(std::chrono::milliseconds limit);

} // namespace vessik::ghost
