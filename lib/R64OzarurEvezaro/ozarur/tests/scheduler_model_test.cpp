// Generated scenarios of game threads that send, jam, receive and change their priority,
// run on the real runtime and on a small reference model of the scheduling rules; both must
// produce the same log. The model is single-threaded, so any difference is a hand-over fault
// or a departure from the ordering rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "ozarur/testing/game_thread_harness.hpp"
#include "ozarur/message_queues.hpp"
#include "ozarur/threads.hpp"

namespace ozarur {
namespace {

struct Op {
    enum class Kind { send, jam, recv, set_priority } kind;
    int queue = 0;
    uint32_t value = 0;
    int32_t priority = 0;
};

struct Scenario {
    std::vector<int32_t> priorities;         // of the workers
    std::vector<std::vector<Op>> scripts;    // one per worker
    std::vector<int32_t> capacities;         // of the queues
};

constexpr int32_t main_priority = 10;

Scenario generate(uint32_t seed) {
    uint32_t state = seed * 2654435761u + 12345;
    auto next = [&](uint32_t n) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % n;
    };
    Scenario s;
    int queues = 2 + int(next(2));
    for (int q = 0; q < queues; q++) {
        s.capacities.push_back(1 + int32_t(next(3)));
    }
    int workers = 4 + int(next(4));
    for (int w = 0; w < workers; w++) {
        s.priorities.push_back(1 + int32_t(next(6)));
        std::vector<Op> script;
        int ops = 3 + int(next(6));
        for (int i = 0; i < ops; i++) {
            uint32_t roll = next(10);
            Op op{roll < 4 ? Op::Kind::recv : roll < 7 ? Op::Kind::send : roll < 8 ? Op::Kind::jam : Op::Kind::set_priority};
            op.queue = int(next(uint32_t(queues)));
            op.value = uint32_t(w * 100 + i);
            op.priority = 1 + int32_t(next(12));
            script.push_back(op);
        }
        s.scripts.push_back(script);
    }
    return s;
}

std::string line(int w, const std::string& what) { return "W" + std::to_string(w) + " " + what; }

// The scheduling rules on plain host data.
std::vector<std::string> model(const Scenario& s) {
    int workers = int(s.scripts.size());
    const int idle = workers, main_thread = workers + 1;
    std::vector<int32_t> priority = s.priorities;
    priority.push_back(0);
    priority.push_back(main_priority);
    std::vector<size_t> pc(size_t(workers), 0);
    std::vector<std::string> pending(static_cast<size_t>(workers));
    std::vector<int> run;
    std::vector<std::vector<int>> receivers(s.capacities.size()), senders(s.capacities.size());
    std::vector<std::deque<uint32_t>> messages(s.capacities.size());
    std::vector<std::string> log;

    auto insert = [&](std::vector<int>& list, int t) {
        auto at = std::find_if(list.begin(), list.end(), [&](int m) { return priority[size_t(m)] <= priority[size_t(t)]; });
        list.insert(at, t);
    };
    auto pop = [](std::vector<int>& list) {
        int t = list.front();
        list.erase(list.begin());
        return t;
    };
    int current = main_thread;
    auto check = [&] {
        if (!run.empty() && priority[size_t(current)] < priority[size_t(run.front())]) {
            int head = pop(run);
            insert(run, current);
            current = head;
        }
    };
    insert(run, idle);
    for (int w = 0; w < workers; w++) {
        insert(run, w);
        check();
    }
    current = pop(run);  // main blocks for good

    while (current != idle) {
        int w = current;
        auto& p = pending[size_t(w)];
        if (!p.empty()) {
            log.push_back(p);
            p.clear();
        }
        if (pc[size_t(w)] == s.scripts[size_t(w)].size()) {
            log.push_back(line(w, "end"));
            current = pop(run);
            continue;
        }
        const Op& op = s.scripts[size_t(w)][pc[size_t(w)]];
        size_t q = size_t(op.queue);
        switch (op.kind) {
            case Op::Kind::send:
            case Op::Kind::jam:
                if (int32_t(messages[q].size()) >= s.capacities[q]) {
                    insert(senders[q], w);
                    current = pop(run);
                    continue;  // the operation starts over when the thread runs again
                }
                if (op.kind == Op::Kind::jam) {
                    messages[q].push_front(op.value);
                } else {
                    messages[q].push_back(op.value);
                }
                if (!receivers[q].empty()) {
                    insert(run, pop(receivers[q]));
                }
                p = line(w, "sent " + std::to_string(op.value));
                break;
            case Op::Kind::recv:
                if (messages[q].empty()) {
                    insert(receivers[q], w);
                    current = pop(run);
                    continue;
                }
                p = line(w, "got " + std::to_string(messages[q].front()));
                messages[q].pop_front();
                if (!senders[q].empty()) {
                    insert(run, pop(senders[q]));
                }
                break;
            case Op::Kind::set_priority:
                p = line(w, "priority " + std::to_string(op.priority));
                if (priority[size_t(w)] == op.priority) {
                    pc[size_t(w)]++;
                    continue;
                }
                priority[size_t(w)] = op.priority;
                break;
        }
        pc[size_t(w)]++;
        check();
    }
    return log;
}

class SchedulerModelTest : public testing::GameThreadTest, public ::testing::WithParamInterface<uint32_t> {};

TEST_P(SchedulerModelTest, RuntimeFollowsTheModel) {
    Scenario s = generate(GetParam());
    int workers = int(s.scripts.size());
    const int idle = workers, main_thread = workers + 1;
    for (size_t q = 0; q < s.capacities.size(); q++) {
        make_queue(int(q), s.capacities[q]);
    }
    make_queue(int(s.capacities.size()), 1);  // main's, never sent to

    create(main_thread, main_priority, [&, this](uint32_t) {
        create(idle, 0, [this](uint32_t) {
            park();  // every other game thread waits: nothing can wake them now
        });
        for (int w = 0; w < workers; w++) {
            create(w, s.priorities[size_t(w)], [&, w, this](uint32_t) {
                for (const Op& op : s.scripts[size_t(w)]) {
                    GameAddress queue = queue_record(op.queue);
                    switch (op.kind) {
                        case Op::Kind::send:
                            send_message(rdram, queue, op.value, mesg_block);
                            log(line(w, "sent " + std::to_string(op.value)));
                            break;
                        case Op::Kind::jam:
                            jam_message(rdram, queue, op.value, mesg_block);
                            log(line(w, "sent " + std::to_string(op.value)));
                            break;
                        case Op::Kind::recv:
                            recv_message(rdram, queue, scratch(w), mesg_block);
                            log(line(w, "got " + std::to_string(game_word(rdram, scratch(w)))));
                            break;
                        case Op::Kind::set_priority:
                            set_thread_priority(rdram, 0, op.priority);
                            log(line(w, "priority " + std::to_string(op.priority)));
                            break;
                    }
                }
                log(line(w, "end"));
            });
        }
        start_thread(rdram, thread_record(idle));
        for (int w = 0; w < workers; w++) {
            start_thread(rdram, thread_record(w));
        }
        recv_message(rdram, queue_record(int(s.capacities.size())), 0, mesg_block);
    });
    start_thread(rdram, thread_record(main_thread));
    finish();
    EXPECT_EQ(log_lines, model(s));
}

INSTANTIATE_TEST_SUITE_P(Seeds, SchedulerModelTest, ::testing::Range(1u, 25u));

} // namespace
} // namespace ozarur
