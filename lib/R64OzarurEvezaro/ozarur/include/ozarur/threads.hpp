#pragma once
// Game threads and the scheduler.
//
// Every game thread runs on a host thread of its own, but exactly one executes game code at a
// time: control passes by an explicit hand-over through one semaphore per game thread. The
// game's thread records in game memory stay the source of truth for priorities and list links.
//
// Ordering rules: a list is kept highest priority first, and a thread is inserted in front of
// the first member whose priority is lower than or equal to its own, so among equals the one
// inserted last comes first. A running thread never gives way to a thread of equal priority.
//
// Threads: everything below except `create_thread`/`start_thread` from the Game Start Thread
// and the clean-up thread's start and join runs on the one running game thread; no lock guards
// the run queue or the records, the hand-over orders every access. Other host threads reach
// game threads only through the host-message queue (message_queues.hpp).
#include <chrono>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

#include "ozarur/game_memory.hpp"
#include "ozarur/records.hpp"

namespace ozarur {

// Unwinds a destroyed game thread through the translated code; only the thread's own body
// catches it.
class thread_terminated : public std::exception {};

// The list id of the run queue (its head is a host variable).
inline constexpr uint32_t run_queue_id = thread_record::run_queue_list;

// Life of a game thread. `create_thread` returns once the new host thread waits to run; the
// thread does not run game code until it is started.
void create_thread(uint8_t* rdram, GameAddress thread, int32_t id, GameAddress entry, uint32_t argument,
                   GameAddress stack_top, int32_t priority);
// From a game thread: schedules it and gives way if it is of higher priority. From any other
// host thread (the Game Start Thread starting the game's first thread): lets it run at once.
void start_thread(uint8_t* rdram, GameAddress thread);
// thread 0 is the caller; destroying the caller never returns.
void destroy_thread(uint8_t* rdram, GameAddress thread);
void set_thread_priority(uint8_t* rdram, GameAddress thread, int32_t priority);
int32_t get_thread_priority(uint8_t* rdram, GameAddress thread);

// The calling host thread's game thread record (0 when it runs none), and whether it may
// deliver messages directly (every game thread, and the Game Start Thread once marked).
GameAddress current_game_thread();
bool is_game_thread();
void mark_runtime_thread();

// The hand-over, for message queues and the system-routine replacements.
void schedule_thread(uint8_t* rdram, GameAddress thread);
void check_running_queue(uint8_t* rdram);
void block_current_thread(uint8_t* rdram);
void swap_to_thread(uint8_t* rdram, GameAddress thread);
void resume_next_thread(uint8_t* rdram);

// Thread lists: `list` is the game address of a head word, or `run_queue_id`.
void thread_queue_insert(uint8_t* rdram, uint32_t list, GameAddress thread);
GameAddress thread_queue_pop(uint8_t* rdram, uint32_t list);
bool thread_queue_remove(uint8_t* rdram, uint32_t list, GameAddress thread);
bool thread_queue_empty(uint8_t* rdram, uint32_t list);
GameAddress thread_queue_peek(uint8_t* rdram, uint32_t list);

// Called by the translated code: the idle thread's endless last call, and the game's polling
// loops (lets host messages in for at most 1 ms, then reschedules).
[[noreturn]] void idle_loop(uint8_t* rdram);
void wait_host_message_1ms(uint8_t* rdram);

// Host thread names: the host's naming callback when registered, else "Game Thread <id>".
std::string game_thread_name(uint8_t* rdram, GameAddress thread);
void set_host_thread_name(std::string_view name);
// Levels 0 to 4 are accepted and left at the host's default; others throw.
void set_host_thread_priority(int level);

// The clean-up thread joins the host threads of ended game threads until the exit flag is set.
void start_thread_cleanup();
void join_thread_cleanup();
// How many ended game threads the clean-up thread has joined (only grows); waits until it
// reaches `count` or the timeout passes, and returns whether it did.
uint64_t cleaned_thread_count();
bool wait_threads_cleaned(uint64_t count, std::chrono::milliseconds timeout);

// Forgets the run queue (tests only; every game thread must have ended or be parked).
void reset_scheduler_for_tests();

} // namespace ozarur
