#include "ozarur/platform/host_thread.hpp"

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <mutex>
#include <unordered_map>

namespace ozarur::platform {

namespace {

// Linux keeps 15 bytes of a thread's name and refuses longer ones instead of cutting them.
constexpr std::size_t host_name_limit = 15;

thread_local std::string t_name;

// Full names by thread id, for readers on other threads (the hitch profiler). An entry is only
// trusted while the host's name still matches its start: thread ids are reused.
struct FullNames {
    std::mutex mutex;
    std::unordered_map<long, std::string> names;
};
FullNames& full_names() {
    static FullNames* names = new FullNames();  // threads may be named during static teardown
    return *names;
}

} // namespace

void set_current_thread_name(std::string_view name) {
    t_name = std::string(name);
    std::string host_name = t_name.substr(0, host_name_limit);
    pthread_setname_np(pthread_self(), host_name.c_str());
    FullNames& names = full_names();
    std::lock_guard lock(names.mutex);
    names.names[long(syscall(SYS_gettid))] = t_name;
}

std::string current_thread_name() { return t_name; }

std::string thread_name(long thread_id, const std::string& host_name) {
    FullNames& names = full_names();
    std::lock_guard lock(names.mutex);
    auto it = names.names.find(thread_id);
    if (it != names.names.end() && it->second.substr(0, host_name_limit) == host_name) {
        return it->second;
    }
    return host_name;
}

} // namespace ozarur::platform
