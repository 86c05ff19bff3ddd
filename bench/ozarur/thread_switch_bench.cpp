// One round trip is two hand-overs: game thread A sends to B and waits for B's reply; B
// receives, replies and waits again. The reference is the same round trip between two host
// threads over two lightweight semaphores (the kind the game threads hand over with).
#include <benchmark/benchmark.h>

#include <semaphore>
#include <thread>

#include <concurrentqueue/blockingconcurrentqueue.h>

#include "ozarur/game_memory.hpp"
#include "ozarur/message_queues.hpp"
#include "ozarur/thread_entry.hpp"
#include "ozarur/threads.hpp"

namespace {

using namespace ozarur;

constexpr int batch = 1000;
constexpr GameAddress thread_a = 0x8010'0000u, thread_b = 0x8010'0100u;
constexpr GameAddress queue_a = 0x8011'0000u, queue_b = 0x8011'0100u;
constexpr GameAddress entry_a = 0x8000'1000u, entry_b = 0x8000'1004u;
constexpr GameAddress scratch = 0x8012'0000u;

// Never freed: the game threads still wait on them when the process ends.
struct Batches {
    std::binary_semaphore go{0};
    std::binary_semaphore done{0};
};
Batches* g_game = new Batches;
Batches* g_host = new Batches;

void run_entry(uint8_t* rdram, uint32_t entry, uint32_t, uint32_t) {
    if (entry == entry_a) {
        start_thread(rdram, thread_b);  // equal priority: B runs once A waits
        for (;;) {
            g_game->go.acquire();
            for (int i = 0; i < batch; i++) {
                send_message(rdram, queue_b, uint32_t(i), mesg_block);
                recv_message(rdram, queue_a, scratch, mesg_block);
            }
            g_game->done.release();
        }
    }
    for (;;) {
        recv_message(rdram, queue_b, scratch + 4, mesg_block);
        send_message(rdram, queue_a, game_word(rdram, scratch + 4), mesg_block);
    }
}

void start_game_threads() {
    static bool started = false;
    if (started) {
        return;
    }
    started = true;
    uint8_t* rdram = reserve_game_memory();
    set_thread_entry_runner(run_entry);
    create_mesg_queue(rdram, queue_a, queue_a + 0x40, 1);
    create_mesg_queue(rdram, queue_b, queue_b + 0x40, 1);
    create_thread(rdram, thread_a, 1, entry_a, 0, 0x8018'0000u, 10);
    create_thread(rdram, thread_b, 2, entry_b, 0, 0x8019'0000u, 10);
    start_thread(rdram, thread_a);
}

void BM_GameThreadRoundTrip(benchmark::State& state) {
    start_game_threads();
    for (auto _ : state) {
        g_game->go.release();
        g_game->done.acquire();
    }
    state.SetItemsProcessed(state.iterations() * batch);
}
BENCHMARK(BM_GameThreadRoundTrip)->UseRealTime();

void BM_SemaphorePingPong(benchmark::State& state) {
    static auto* ping = new moodycamel::LightweightSemaphore(0, 10000);
    static auto* pong = new moodycamel::LightweightSemaphore(0, 10000);
    static std::thread* partner = new std::thread([] {
        for (;;) {
            ping->wait();
            pong->signal();
        }
    });
    static std::thread* driver = new std::thread([] {
        for (;;) {
            g_host->go.acquire();
            for (int i = 0; i < batch; i++) {
                ping->signal();
                pong->wait();
            }
            g_host->done.release();
        }
    });
    (void)partner;
    (void)driver;
    for (auto _ : state) {
        g_host->go.release();
        g_host->done.acquire();
    }
    state.SetItemsProcessed(state.iterations() * batch);
}
BENCHMARK(BM_SemaphorePingPong)->UseRealTime();

} // namespace
