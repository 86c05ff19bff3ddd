#pragma once
// The host side of one game thread, shared by the scheduler and the clean-up thread.
#include <atomic>
#include <cstring>
#include <thread>

// The semaphore header relies on macros of the queue header.
#include <concurrentqueue/blockingconcurrentqueue.h>

#include "ozarur/game_memory.hpp"
#include "ozarur/records.hpp"

namespace ozarur {

// Made by `create_thread`; owned by the clean-up thread once the game thread has ended.
struct UltraThreadContext {
    std::thread host_thread;
    // Released once each time the thread may run; spins before blocking so that a quick
    // ping-pong between game threads stays out of the kernel.
    moodycamel::LightweightSemaphore running{0, 10000};
    // Released once by the new host thread when it is about to wait for `running`.
    moodycamel::LightweightSemaphore initialized{0, 10000};
    // Set by whoever destroys the thread, before releasing it. The woken thread tests this
    // rather than its record: the destroyer may already be reusing the record in game memory.
    std::atomic<bool> destroyed{false};
};

// The record's context field is one host-order 64-bit value.
inline UltraThreadContext* read_thread_context(uint8_t* rdram, GameAddress thread) {
    UltraThreadContext* context;
    std::memcpy(&context, game_pointer(rdram, thread + thread_record::context), sizeof context);
    return context;
}
inline void write_thread_context(uint8_t* rdram, GameAddress thread, UltraThreadContext* context) {
    std::memcpy(game_pointer(rdram, thread + thread_record::context), &context, sizeof context);
}

// Hands an ended thread's context to the clean-up thread.
void queue_thread_cleanup(UltraThreadContext* context);

} // namespace ozarur
