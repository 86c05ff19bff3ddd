#pragma once
// Field offsets of the game's own records in game memory that the runtime reads and writes.
// Every other byte of these records belongs to the game. Reach them through the accessors of
// game_memory.hpp, never by overlaying a struct.
#include <cstdint>

namespace ozarur {

// A game thread's record.
namespace thread_record {
inline constexpr uint32_t next = 0x00;        // u32: next record in the list the thread is in
inline constexpr uint32_t priority = 0x04;    // s32: larger runs first
inline constexpr uint32_t list = 0x08;        // u32: head word of its last list; 0xFFFFFFFF = run queue; 0 popped
inline constexpr uint32_t state = 0x10;       // u16: 0 never started, 1 started
inline constexpr uint32_t id = 0x14;          // s32: the id given at creation
inline constexpr uint32_t context = 0x20;     // 8 bytes: host pointer, one host-order 64-bit value
inline constexpr uint32_t start_stack = 0x28; // u32: stack top of creation minus 16
inline constexpr uint32_t run_queue_list = 0xFFFF'FFFFu;
} // namespace thread_record

// A message queue: a ring of 32-bit messages with two lists of waiting threads.
namespace mesg_queue_record {
inline constexpr uint32_t receivers = 0x00;   // u32: list head of threads blocked receiving
inline constexpr uint32_t senders = 0x04;     // u32: list head of threads blocked sending
inline constexpr uint32_t valid = 0x08;       // s32: messages in the queue
inline constexpr uint32_t first = 0x0C;       // s32: slot of the oldest message
inline constexpr uint32_t capacity = 0x10;    // s32: slots in the array
inline constexpr uint32_t array = 0x14;       // u32: game address of the message words
} // namespace mesg_queue_record

// A timer. The two 64-bit fields are host-order 64-bit values (low word at the lower address),
// unlike the game's own doublewords; only the runtime reads them.
namespace timer_record {
inline constexpr uint32_t interval = 0x08;    // u64: counts between expiries; 0 one-shot
inline constexpr uint32_t deadline = 0x10;    // u64: the count at which it expires
inline constexpr uint32_t queue = 0x18;       // u32: message queue to post to
inline constexpr uint32_t message = 0x1C;     // u32: the message
} // namespace timer_record

// A message on its way from a host thread to a game queue.
struct QueuedMessage {
    int32_t queue = 0;      // game address of the target queue
    uint32_t message = 0;
    bool jam = false;       // put it in front instead of behind
    bool requeue = false;   // hold it back for a later delivery when the queue is full
};

} // namespace ozarur
