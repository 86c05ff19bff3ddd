#include "ozarur/platform/host_thread.hpp"

#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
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

// Niceness added to the process's own per priority. Linux sets niceness per thread; idle is
// the weakest that still runs on a busy machine (an idle scheduling class could starve).
int niceness_step(ThreadPriority priority) {
    switch (priority) {
    case ThreadPriority::idle: return 19;
    case ThreadPriority::lowest: return 4;
    case ThreadPriority::below_normal: return 2;
    case ThreadPriority::normal: return 0;
    case ThreadPriority::above_normal: return -2;
    case ThreadPriority::highest: return -4;
    }
    return 0;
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

bool set_current_thread_priority(ThreadPriority priority) {
    errno = 0;
    const int process = getpriority(PRIO_PROCESS, id_t(getpid()));
    if (errno != 0) {
        return false;
    }
    const int niceness = std::clamp(process + niceness_step(priority), -20, 19);
    return setpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid)), niceness) == 0;
}

} // namespace ozarur::platform
