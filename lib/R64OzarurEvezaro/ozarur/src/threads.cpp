// The scheduler: hand-over between game threads, their life, the idle loop.
#include "ozarur/threads.hpp"

#include <cassert>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <vector>

#include "ozarur/callbacks.hpp"
#include "ozarur/clock.hpp"
#include "ozarur/error.hpp"
#include "ozarur/message_queues.hpp"
#include "ozarur/platform/host_thread.hpp"
#include "ozarur/thread_entry.hpp"
#include "thread_context.hpp"

namespace ozarur {

namespace {

thread_local GameAddress t_current_game_thread = 0;
thread_local bool t_is_game_thread = false;
thread_local UltraThreadContext* t_context = nullptr;

int32_t priority_of(uint8_t* rdram, GameAddress thread) {
    return int32_t(game_word(rdram, thread + thread_record::priority));
}
uint16_t& state_of(uint8_t* rdram, GameAddress thread) { return game_half(rdram, thread + thread_record::state); }
uint32_t list_of(uint8_t* rdram, GameAddress thread) { return game_word(rdram, thread + thread_record::list); }

GameAddress resolve(GameAddress thread) { return thread == 0 ? t_current_game_thread : thread; }

// Waits for the caller's next turn; a thread destroyed while waiting unwinds.
void wait_for_turn(UltraThreadContext* context) {
    context->running.wait();
    if (context->destroyed.load(std::memory_order_acquire)) {
        throw thread_terminated();
    }
}

void release(uint8_t* rdram, GameAddress thread) {
    UltraThreadContext* context = read_thread_context(rdram, thread);
    assert(context != nullptr && "a thread in a list has ended");
    context->running.signal();
}

void game_thread_func(uint8_t* rdram, GameAddress thread, GameAddress entry, uint32_t argument,
                      UltraThreadContext* context) {
    t_current_game_thread = thread;
    t_is_game_thread = true;
    t_context = context;
    set_host_thread_name(game_thread_name(rdram, thread));
    context->initialized.signal();

    context->running.wait();
    if (!context->destroyed.load(std::memory_order_acquire)) {
        try {
            run_thread_entry(rdram, entry, game_word(rdram, thread + thread_record::start_stack), argument);
        } catch (const thread_terminated&) {
        }
        // The function returned or the thread destroyed itself: it still holds the turn.
        if (!context->destroyed.load(std::memory_order_acquire)) {
            write_thread_context(rdram, thread, nullptr);
            resume_next_thread(rdram);
        }
    }
    // Not a byte of game memory from here on: another game thread runs.
    queue_thread_cleanup(context);
}

} // namespace

GameAddress current_game_thread() { return t_current_game_thread; }
bool is_game_thread() { return t_is_game_thread; }
void mark_runtime_thread() { t_is_game_thread = true; }

void create_thread(uint8_t* rdram, GameAddress thread, int32_t id, GameAddress entry, uint32_t argument,
                   GameAddress stack_top, int32_t priority) {
    game_word(rdram, thread + thread_record::next) = 0;
    game_word(rdram, thread + thread_record::list) = 0;
    game_word(rdram, thread + thread_record::priority) = uint32_t(priority);
    game_word(rdram, thread + thread_record::id) = uint32_t(id);
    state_of(rdram, thread) = 0;
    game_word(rdram, thread + thread_record::start_stack) = stack_top - 16;

    auto* context = new UltraThreadContext();
    write_thread_context(rdram, thread, context);
    context->host_thread = std::thread(game_thread_func, rdram, thread, entry, argument, context);
    context->initialized.wait();
}

void start_thread(uint8_t* rdram, GameAddress thread) {
    if (t_current_game_thread != 0) {
        schedule_thread(rdram, thread);
        check_running_queue(rdram);
        return;
    }
    // The Game Start Thread starting the game's first thread: no run queue involved.
    state_of(rdram, thread) = 1;
    release(rdram, thread);
}

void destroy_thread(uint8_t* rdram, GameAddress thread) {
    thread = resolve(thread);
    if (thread == 0) {
        return;  // "the caller" on a host thread that runs no game thread
    }
    if (thread == t_current_game_thread) {
        throw thread_terminated();
    }
    if (state_of(rdram, thread) != 0) {
        thread_queue_remove(rdram, list_of(rdram, thread), thread);
    }
    UltraThreadContext* context = read_thread_context(rdram, thread);
    if (context == nullptr) {
        return;
    }
    write_thread_context(rdram, thread, nullptr);
    context->destroyed.store(true, std::memory_order_release);
    context->running.signal();
}

void set_thread_priority(uint8_t* rdram, GameAddress thread, int32_t priority) {
    thread = resolve(thread);
    if (thread == 0 || priority_of(rdram, thread) == priority) {
        return;
    }
    game_word(rdram, thread + thread_record::priority) = uint32_t(priority);
    uint32_t list = list_of(rdram, thread);
    if (thread != t_current_game_thread && state_of(rdram, thread) != 0 && list != 0) {
        // Take its new place in whatever list it waits in.
        thread_queue_remove(rdram, list, thread);
        thread_queue_insert(rdram, list, thread);
    }
    check_running_queue(rdram);
}

int32_t get_thread_priority(uint8_t* rdram, GameAddress thread) {
    thread = resolve(thread);
    return thread == 0 ? 0 : priority_of(rdram, thread);
}

void schedule_thread(uint8_t* rdram, GameAddress thread) {
    thread_queue_insert(rdram, run_queue_id, thread);
    state_of(rdram, thread) = 1;
}

void check_running_queue(uint8_t* rdram) {
    GameAddress self = t_current_game_thread;
    if (self == 0 || thread_queue_empty(rdram, run_queue_id)) {
        return;
    }
    GameAddress head = thread_queue_peek(rdram, run_queue_id);
    if (priority_of(rdram, self) >= priority_of(rdram, head)) {
        return;  // never give way to an equal
    }
    thread_queue_pop(rdram, run_queue_id);
    schedule_thread(rdram, self);
    swap_to_thread(rdram, head);
}

void block_current_thread(uint8_t* rdram) {
    UltraThreadContext* self = t_context;
    resume_next_thread(rdram);
    wait_for_turn(self);
}

void swap_to_thread(uint8_t* rdram, GameAddress thread) {
    UltraThreadContext* self = t_context;
    release(rdram, thread);
    wait_for_turn(self);
}

void resume_next_thread(uint8_t* rdram) {
    if (thread_queue_empty(rdram, run_queue_id)) {
        std::fprintf(stderr, "No threads left to run!\n");
        OZARUR_FATAL_EXIT(1);
    }
    release(rdram, thread_queue_pop(rdram, run_queue_id));
}

void idle_loop(uint8_t* rdram) {
    GameAddress self = t_current_game_thread;
    // Messages for full queues: only a game thread can make room, so waiting on them again
    // before anyone else ran would spin. They go back, in order, before the idle thread hands over.
    std::vector<QueuedMessage> held;
    for (;;) {
        if (is_turbo_time()) {
            // The last step's messages are all pending before the look: a step released while
            // some are still on their way would land in the middle of the game's work, and one
            // refused for it would leave the game waiting for the step limit.
            settle_vi_step();
            if (!host_messages_pending()) {
                release_vi_thread();
            }
        }
        if (std::optional<QueuedMessage> kept = deliver_host_message_holding(rdram)) {
            held.push_back(*kept);
        }
        if (!thread_queue_empty(rdram, run_queue_id) &&
            priority_of(rdram, thread_queue_peek(rdram, run_queue_id)) > priority_of(rdram, self)) {
            for (const QueuedMessage& m : held) {
                requeue_host_message(m);
            }
            held.clear();
            GameAddress head = thread_queue_pop(rdram, run_queue_id);
            schedule_thread(rdram, self);
            swap_to_thread(rdram, head);
        }
    }
}

void wait_host_message_1ms(uint8_t* rdram) {
    deliver_host_message_timed(rdram, 1);
    check_running_queue(rdram);
}

std::string game_thread_name(uint8_t* rdram, GameAddress thread) {
    if (auto name = callbacks().threads.get_game_thread_name) {
        return name(thread);
    }
    return "Game Thread " + std::to_string(int32_t(game_word(rdram, thread + thread_record::id)));
}

void set_host_thread_name(std::string_view name) { platform::set_current_thread_name(name); }

void set_host_thread_priority(int level) {
    if (level < 0 || level > 4) {
        throw std::runtime_error("Invalid thread priority!");
    }
}

} // namespace ozarur
