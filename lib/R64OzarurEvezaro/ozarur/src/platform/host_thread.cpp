#include "ozarur/platform/host_thread.hpp"

#include <pthread.h>

namespace ozarur::platform {

namespace {
thread_local std::string t_name;
}

void set_current_thread_name(std::string_view name) {
    t_name = std::string(name);
    // Linux refuses names longer than 15 bytes instead of cutting them.
    std::string host_name = t_name.substr(0, 15);
    pthread_setname_np(pthread_self(), host_name.c_str());
}

std::string current_thread_name() { return t_name; }

} // namespace ozarur::platform
