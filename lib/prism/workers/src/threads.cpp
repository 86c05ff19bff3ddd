#include "prism/workers/threads.hpp"

#include <chrono>
#include <thread>

#include "ozarur/platform/host_thread.hpp"

namespace Prism {

void setCurrentThreadName(std::string_view name) { ozarur::platform::set_current_thread_name(name); }

void setCurrentThreadPriority(uint32_t index) {
    using Host = ozarur::platform::ThreadPriority;
    static constexpr Host byIndex[] = {Host::idle,   Host::lowest,       Host::below_normal,
                                       Host::normal, Host::above_normal, Host::highest};
    // Raising above the process may be refused; the thread then stays at normal.
    ozarur::platform::set_current_thread_priority(index < 6 ? byIndex[index] : Host::normal);
}

void sleepMilliseconds(uint32_t milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

} // namespace Prism
