// Thread lists in game memory: head words chained through the records' `next` fields.
#include "ozarur/threads.hpp"

namespace ozarur {

namespace {

// Touched on every hand-over; kept off the cache lines of unrelated globals.
alignas(64) uint32_t g_run_queue = 0;

uint32_t& list_head(uint8_t* rdram, uint32_t list) {
    return list == run_queue_id ? g_run_queue : game_word(rdram, list);
}
int32_t priority_of(uint8_t* rdram, GameAddress thread) {
    return int32_t(game_word(rdram, thread + thread_record::priority));
}
uint32_t& next_of(uint8_t* rdram, GameAddress thread) { return game_word(rdram, thread + thread_record::next); }

} // namespace

void thread_queue_insert(uint8_t* rdram, uint32_t list, GameAddress thread) {
    int32_t priority = priority_of(rdram, thread);
    uint32_t* link = &list_head(rdram, list);
    // In front of the first member that is not strictly higher: equals run last in, first out.
    while (*link != 0 && priority_of(rdram, *link) > priority) {
        link = &next_of(rdram, *link);
    }
    next_of(rdram, thread) = *link;
    *link = thread;
    game_word(rdram, thread + thread_record::list) = list;
}

GameAddress thread_queue_pop(uint8_t* rdram, uint32_t list) {
    uint32_t& head = list_head(rdram, list);
    GameAddress thread = head;
    if (thread != 0) {
        head = next_of(rdram, thread);
        game_word(rdram, thread + thread_record::list) = 0;
    }
    return thread;
}

bool thread_queue_remove(uint8_t* rdram, uint32_t list, GameAddress thread) {
    if (list == 0) {
        return false;
    }
    for (uint32_t* link = &list_head(rdram, list); *link != 0; link = &next_of(rdram, *link)) {
        if (*link == thread) {
            *link = next_of(rdram, thread);
            game_word(rdram, thread + thread_record::list) = 0;
            return true;
        }
    }
    return false;
}

bool thread_queue_empty(uint8_t* rdram, uint32_t list) { return list_head(rdram, list) == 0; }
GameAddress thread_queue_peek(uint8_t* rdram, uint32_t list) { return list_head(rdram, list); }

void reset_scheduler_for_tests() { g_run_queue = 0; }

} // namespace ozarur
