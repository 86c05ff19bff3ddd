#pragma once
// Message queues in game memory, and the one way in for every other host thread.
//
// A queue is the game's record (records.hpp): a ring of 32-bit messages with a list of
// blocked receivers and one of blocked senders. Only the running game thread touches queue
// records. The VI, Gfx, SP Task and Timer threads, cartridge DMA and the controller routines
// post `QueuedMessage`s into the lock-free host-message queue instead; game threads deliver
// them at fixed points: before every send, jam and receive, in the idle loop, and in the
// game's 1 ms polling hook. Messages of one poster arrive in the order posted.
#include <cstdint>
#include <optional>

#include "ozarur/game_memory.hpp"
#include "ozarur/records.hpp"

namespace ozarur {

// The game's flags word: 1 blocks, anything else does not.
inline constexpr uint32_t mesg_block = 1;

void create_mesg_queue(uint8_t* rdram, GameAddress queue, GameAddress array, int32_t capacity);

// 0 when the message went in (or out), -1 when the queue was full (or empty). On a host thread
// that runs no game thread, sends and jams are posted as host messages and always report 0.
int32_t send_message(uint8_t* rdram, GameAddress queue, uint32_t message, uint32_t flags);
int32_t jam_message(uint8_t* rdram, GameAddress queue, uint32_t message, uint32_t flags);
// `out` 0 discards the message. Game threads only.
int32_t recv_message(uint8_t* rdram, GameAddress queue, GameAddress out, uint32_t flags);

// The queue operations themselves, on the running game thread.
bool mesg_queue_send(uint8_t* rdram, GameAddress queue, uint32_t message, bool jam, bool block);
bool mesg_queue_recv(uint8_t* rdram, GameAddress queue, GameAddress out, bool block);

// Any host thread: a lock-free push, never waits. With `requeue` a message that finds its
// queue full waits for a later delivery instead of being dropped.
void post_host_message(GameAddress queue, uint32_t message, bool jam, bool requeue);

// Delivery points, on game threads: every pending message; one message, waiting without
// limit; one message, waiting at most `milliseconds` (false when none came).
void drain_host_messages(uint8_t* rdram);
void deliver_host_message(uint8_t* rdram);
bool deliver_host_message_timed(uint8_t* rdram, uint32_t milliseconds);
bool host_messages_pending();

// The idle thread's delivery: waits without limit for one message and delivers it, but hands
// back a message held back for a full queue instead of requeueing it at once. Nothing but a
// game thread can make room, so the idle thread keeps such messages until it hands over
// (`requeue_host_message` each, in order) rather than taking them again and again.
std::optional<QueuedMessage> deliver_host_message_holding(uint8_t* rdram);
void requeue_host_message(const QueuedMessage& message);

// Drops every pending host message (tests only).
void reset_host_messages_for_tests();

} // namespace ozarur
