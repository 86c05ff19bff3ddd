#include "ozarur/message_queues.hpp"

#include <vector>

#include <concurrentqueue/blockingconcurrentqueue.h>

#include "ozarur/threads.hpp"

namespace ozarur {

namespace {

// Every push releases the queue's semaphore once; every delivery takes one count first.
// Never destroyed: the idle thread may still wait in it while the process ends.
moodycamel::BlockingConcurrentQueue<QueuedMessage>& host_messages() {
    static auto* queue = new moodycamel::BlockingConcurrentQueue<QueuedMessage>(192);
    return *queue;
}

namespace field = mesg_queue_record;

int32_t& valid_of(uint8_t* rdram, GameAddress queue) {
    return reinterpret_cast<int32_t&>(game_word(rdram, queue + field::valid));
}
int32_t& first_of(uint8_t* rdram, GameAddress queue) {
    return reinterpret_cast<int32_t&>(game_word(rdram, queue + field::first));
}
int32_t capacity_of(uint8_t* rdram, GameAddress queue) { return int32_t(game_word(rdram, queue + field::capacity)); }
GameAddress slot_address(uint8_t* rdram, GameAddress queue, int32_t slot) {
    return game_word(rdram, queue + field::array) + uint32_t(slot) * 4;
}

// A queue of capacity 0 (or less) reports full and empty for ever; it never reaches a division.
bool has_room(uint8_t* rdram, GameAddress queue) {
    int32_t capacity = capacity_of(rdram, queue);
    return capacity > 0 && valid_of(rdram, queue) < capacity;
}
bool is_empty(uint8_t* rdram, GameAddress queue) {
    return valid_of(rdram, queue) == 0 || capacity_of(rdram, queue) <= 0;
}

// Puts a message into a queue with room and makes its first receiver runnable.
void put_message(uint8_t* rdram, GameAddress queue, uint32_t message, bool jam) {
    int32_t capacity = capacity_of(rdram, queue);
    int32_t& first = first_of(rdram, queue);
    int32_t& valid = valid_of(rdram, queue);
    int32_t slot;
    if (jam) {
        first = (first + capacity - 1) % capacity;
        slot = first;
    } else {
        slot = (first + valid) % capacity;
    }
    game_word(rdram, slot_address(rdram, queue, slot)) = message;
    valid += 1;
    if (!thread_queue_empty(rdram, queue + field::receivers)) {
        schedule_thread(rdram, thread_queue_pop(rdram, queue + field::receivers));
    }
}

// false when the message was held back for a later delivery.
bool deliver(uint8_t* rdram, const QueuedMessage& m) {
    GameAddress queue = GameAddress(m.queue);
    if (queue == 0) {
        return true;  // no queue named: nothing to put it in
    }
    if (has_room(rdram, queue)) {
        put_message(rdram, queue, m.message, m.jam);
        return true;
    }
    return !m.requeue;  // dropped otherwise
}

int32_t send_or_jam(uint8_t* rdram, GameAddress queue, uint32_t message, uint32_t flags, bool jam) {
    if (!is_game_thread()) {
        post_host_message(queue, message, jam, false);
        return 0;
    }
    drain_host_messages(rdram);
    bool sent = mesg_queue_send(rdram, queue, message, jam, flags == mesg_block);
    check_running_queue(rdram);
    return sent ? 0 : -1;
}

} // namespace

void create_mesg_queue(uint8_t* rdram, GameAddress queue, GameAddress array, int32_t capacity) {
    game_word(rdram, queue + field::receivers) = 0;
    game_word(rdram, queue + field::senders) = 0;
    game_word(rdram, queue + field::valid) = 0;
    game_word(rdram, queue + field::first) = 0;
    game_word(rdram, queue + field::capacity) = uint32_t(capacity);
    game_word(rdram, queue + field::array) = array;
}

bool mesg_queue_send(uint8_t* rdram, GameAddress queue, uint32_t message, bool jam, bool block) {
    while (!has_room(rdram, queue)) {
        if (!block) {
            return false;
        }
        thread_queue_insert(rdram, queue + field::senders, current_game_thread());
        block_current_thread(rdram);
    }
    put_message(rdram, queue, message, jam);
    return true;
}

bool mesg_queue_recv(uint8_t* rdram, GameAddress queue, GameAddress out, bool block) {
    while (is_empty(rdram, queue)) {
        if (!block) {
            return false;
        }
        thread_queue_insert(rdram, queue + field::receivers, current_game_thread());
        block_current_thread(rdram);
    }
    int32_t& first = first_of(rdram, queue);
    if (out != 0) {
        game_word(rdram, out) = game_word(rdram, slot_address(rdram, queue, first));
    }
    first = (first + 1) % capacity_of(rdram, queue);
    valid_of(rdram, queue) -= 1;
    if (!thread_queue_empty(rdram, queue + field::senders)) {
        schedule_thread(rdram, thread_queue_pop(rdram, queue + field::senders));
    }
    return true;
}

int32_t send_message(uint8_t* rdram, GameAddress queue, uint32_t message, uint32_t flags) {
    return send_or_jam(rdram, queue, message, flags, false);
}

int32_t jam_message(uint8_t* rdram, GameAddress queue, uint32_t message, uint32_t flags) {
    return send_or_jam(rdram, queue, message, flags, true);
}

int32_t recv_message(uint8_t* rdram, GameAddress queue, GameAddress out, uint32_t flags) {
    drain_host_messages(rdram);
    bool received = mesg_queue_recv(rdram, queue, out, flags == mesg_block);
    check_running_queue(rdram);
    return received ? 0 : -1;
}

void post_host_message(GameAddress queue, uint32_t message, bool jam, bool requeue) {
    host_messages().enqueue(QueuedMessage{int32_t(queue), message, jam, requeue});
}

void drain_host_messages(uint8_t* rdram) {
    // Held-back messages go back only after the loop, so one drain never sees one twice.
    std::vector<QueuedMessage> held_back;
    QueuedMessage m;
    while (host_messages().try_dequeue(m)) {
        if (!deliver(rdram, m)) {
            held_back.push_back(m);
        }
    }
    for (const QueuedMessage& again : held_back) {
        host_messages().enqueue(again);
    }
}

void deliver_host_message(uint8_t* rdram) {
    QueuedMessage m;
    host_messages().wait_dequeue(m);
    if (!deliver(rdram, m)) {
        host_messages().enqueue(m);
    }
}

bool deliver_host_message_timed(uint8_t* rdram, uint32_t milliseconds) {
    QueuedMessage m;
    if (!host_messages().wait_dequeue_timed(m, int64_t(milliseconds) * 1000)) {
        return false;
    }
    if (!deliver(rdram, m)) {
        host_messages().enqueue(m);
    }
    return true;
}

std::optional<QueuedMessage> deliver_host_message_holding(uint8_t* rdram) {
    QueuedMessage m;
    host_messages().wait_dequeue(m);
    if (!deliver(rdram, m)) {
        return m;
    }
    return std::nullopt;
}

void requeue_host_message(const QueuedMessage& message) { host_messages().enqueue(message); }

bool host_messages_pending() { return host_messages().size_approx() > 0; }

void reset_host_messages_for_tests() {
    QueuedMessage m;
    while (host_messages().try_dequeue(m)) {
    }
}

} // namespace ozarur
