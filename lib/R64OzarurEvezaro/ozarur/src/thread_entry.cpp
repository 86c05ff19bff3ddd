#include "ozarur/thread_entry.hpp"

#include <atomic>
#include <cstdio>

#include "ozarur/error.hpp"

namespace ozarur {

namespace {
std::atomic<ThreadEntryRunner*> g_runner{nullptr};
}

void set_thread_entry_runner(ThreadEntryRunner* runner) { g_runner.store(runner); }

void run_thread_entry(uint8_t* rdram, uint32_t entry, uint32_t stack_pointer, uint32_t argument) {
    ThreadEntryRunner* runner = g_runner.load();
    if (runner == nullptr) {
        std::fprintf(stderr, "No game thread entry runner is installed\n");
        OZARUR_FATAL_EXIT(1);
    }
    runner(rdram, entry, stack_pointer, argument);
}

} // namespace ozarur
