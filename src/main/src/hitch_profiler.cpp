#include "vessik/hitch_profiler.hpp"

#include <dirent.h>
#include <execinfo.h>
#include <link.h>
#include <pthread.h>
#include <semaphore.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "ozarur/platform/host_thread.hpp"
#include "ozarur/profile_hooks.hpp"

namespace vessik {

namespace {

constexpr int max_frames = 96;
constexpr int64_t tick_us = 1000;
constexpr int64_t min_wait_us = 100;
constexpr int64_t module_rescan_us = 5'000'000;
constexpr int64_t flush_interval_us = 250'000;
constexpr int64_t answer_timeout_ms = 100;

struct HitchModule {
    uintptr_t base = 0;
    uintptr_t end = 0;
    std::string path;
};

struct HitchThread {
    pid_t tid = 0;
    clockid_t cpu_clock = 0;
    uint64_t last_cpu_ns = 0;
    bool always_sample = false;
    bool seen = false;
    std::string name;
    bool deaf = false;  // failed to answer in time: left out until its late answer comes
};

struct HitchEvent {
    int64_t time_us;
    std::string text;
};

// The one sample in flight: the profiler arms it for a thread and signals that thread, whose
// handler fills it in and posts the semaphore (both async-signal-safe). A thread that answers
// after its deadline leaves its id in `late` instead, so the profiler takes it back: a thread
// that was only starved of CPU for a while must not drop out of the log for good.
constexpr int late_slots = 16;
enum SlotState : int { slot_idle = 0, slot_armed = 1, slot_capturing = 2, slot_done = 3 };
struct SampleSlot {
    std::atomic<int> state{slot_idle};
    std::atomic<pid_t> target{0};
    void* addresses[max_frames];
    int count = 0;
    sem_t answered;
    std::atomic<pid_t> late[late_slots] = {};
    std::atomic<unsigned> late_next{0};
};

struct Profiler {
    std::FILE* log = nullptr;
    std::vector<char> buffer;
    std::chrono::steady_clock::time_point start;
    pid_t profiler_tid = 0;
    std::mutex events_lock;
    std::vector<HitchEvent> pending_events;
    std::mutex thread_list_lock;
    std::vector<std::pair<pid_t, std::string>> pending_threads;
    bool list_changed = false;
    std::atomic<uint64_t> watchdog_count{0};
    SampleSlot slot;
    // The profiler thread's own.
    std::vector<HitchModule> modules;
    std::vector<HitchThread> threads;
    std::unordered_map<uint64_t, uint32_t> stacks;
    uint64_t watchdog_written = 0;
    // Finished ticks, a counter that only grows; tests block on it instead of sleeping.
    std::atomic<uint64_t> ticks{0};
};

// Never destroyed: its threads run until the process ends.
Profiler* g_profiler = nullptr;
std::once_flag g_start_once;

int64_t now_us() {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - g_profiler->start)
        .count();
}

pid_t current_tid() { return pid_t(syscall(SYS_gettid)); }

// Linux's CPU-time clock of a thread of this process, by thread id.
clockid_t thread_cpu_clock(pid_t tid) { return clockid_t((~unsigned(tid) << 3) | 6); }

bool read_cpu_ns(clockid_t clock, uint64_t& ns) {
    timespec ts{};
    if (clock_gettime(clock, &ts) != 0) return false;
    ns = uint64_t(ts.tv_sec) * 1'000'000'000ull + uint64_t(ts.tv_nsec);
    return true;
}

void sample_handler(int, siginfo_t*, void*) {
    int saved_errno = errno;
    SampleSlot& slot = g_profiler->slot;
    int armed = slot_armed;
    pid_t self = current_tid();
    if (slot.target.load() == self && slot.state.compare_exchange_strong(armed, slot_capturing)) {
        slot.count = backtrace(slot.addresses, max_frames);
        slot.state.store(slot_done);
        sem_post(&slot.answered);
    } else {
        // Too late for the sample: it was given up and is signalled no more until taken back.
        slot.late[slot.late_next.fetch_add(1) % late_slots].store(self);
    }
    errno = saved_errno;
}

bool always_sampled(const std::string& name) {
    return name.rfind("[Game]", 0) == 0 || name == "VI Thread" || name == "Gfx Thread" || name == "SP Task Thread" ||
           name == "Prism Present" || name == "Prism Workload";
}

void scan_modules(Profiler& p) {
    std::vector<HitchModule> found;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            uintptr_t low = UINTPTR_MAX, high = 0;
            for (int i = 0; i < info->dlpi_phnum; ++i) {
                const ElfW(Phdr)& ph = info->dlpi_phdr[i];
                if (ph.p_type != PT_LOAD) continue;
                low = std::min<uintptr_t>(low, info->dlpi_addr + ph.p_vaddr);
                high = std::max<uintptr_t>(high, info->dlpi_addr + ph.p_vaddr + ph.p_memsz);
            }
            if (low < high) {
                std::string path = info->dlpi_name != nullptr ? info->dlpi_name : "";
                static_cast<std::vector<HitchModule>*>(data)->push_back({low, high, path});
            }
            return 0;
        },
        &found);
    std::vector<HitchModule> kept;
    for (const HitchModule& m : p.modules) {
        if (std::any_of(found.begin(), found.end(), [&](const HitchModule& f) { return f.base == m.base; })) {
            kept.push_back(m);
        }
    }
    for (HitchModule& f : found) {
        if (std::any_of(kept.begin(), kept.end(), [&](const HitchModule& k) { return k.base == f.base; })) continue;
        if (f.path.empty()) {
            char exe[4096];
            ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
            f.path = n > 0 ? std::string(exe, std::size_t(n)) : "";
        }
        std::fprintf(p.log, "M %llx %llx %s\n", (unsigned long long)f.base, (unsigned long long)(f.end - f.base),
                     f.path.c_str());
        kept.push_back(f);
    }
    std::sort(kept.begin(), kept.end(), [](const HitchModule& a, const HitchModule& b) { return a.base < b.base; });
    p.modules = std::move(kept);
}

void take_thread_list(Profiler& p) {
    std::vector<std::pair<pid_t, std::string>> list;
    {
        std::lock_guard lock(p.thread_list_lock);
        if (!p.list_changed) return;
        list.swap(p.pending_threads);
        p.list_changed = false;
    }
    for (HitchThread& t : p.threads) t.seen = false;
    for (auto& [tid, name] : list) {
        auto it = std::find_if(p.threads.begin(), p.threads.end(), [&](const HitchThread& t) { return t.tid == tid; });
        if (it == p.threads.end()) {
            HitchThread t;
            t.tid = tid;
            t.cpu_clock = thread_cpu_clock(tid);
            if (!read_cpu_ns(t.cpu_clock, t.last_cpu_ns)) continue;
            p.threads.push_back(t);
            it = p.threads.end() - 1;
        }
        it->seen = true;
        if (!name.empty() && name != it->name) {
            it->name = name;
            it->always_sample = always_sampled(name);
            std::fprintf(p.log, "T %lu %s\n", (unsigned long)tid, name.c_str());
        }
    }
    std::erase_if(p.threads, [](const HitchThread& t) { return !t.seen; });
}

void write_events(Profiler& p, int64_t now) {
    std::vector<HitchEvent> events;
    {
        std::lock_guard lock(p.events_lock);
        events.swap(p.pending_events);
    }
    for (uint64_t watchdog = p.watchdog_count.load(); p.watchdog_written < watchdog; ++p.watchdog_written) {
        events.push_back({now, "watchdog"});
    }
    for (const HitchEvent& e : events) {
        std::fprintf(p.log, "E %lld %s\n", (long long)e.time_us, e.text.c_str());
    }
}

// Signals the thread and waits for its answer; false when it does not answer in time.
bool sample_thread(Profiler& p, HitchThread& thread, int& count, int64_t& time) {
    pid_t tid = thread.tid;
    SampleSlot& slot = p.slot;
    slot.target = tid;
    slot.state = slot_armed;
    time = now_us();
    if (syscall(SYS_tgkill, getpid(), tid, hitch_sample_signal()) != 0) {
        slot.state = slot_idle;
        return false;
    }
    // On the monotonic clock: a change of the wall clock must not cut or stretch the wait.
    timespec deadline{};
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_nsec += answer_timeout_ms * 1'000'000;
    deadline.tv_sec += deadline.tv_nsec / 1'000'000'000;
    deadline.tv_nsec %= 1'000'000'000;
    while (sem_clockwait(&slot.answered, CLOCK_MONOTONIC, &deadline) != 0) {
        if (errno == EINTR) continue;
        int armed = slot_armed;
        if (slot.state.compare_exchange_strong(armed, slot_idle)) {
            // No answer: it blocks the signal, is stuck, or has not had the CPU. Waiting on it
            // every tick would stall the profiler, so it is left out until it answers late.
            p.watchdog_count++;
            thread.deaf = true;
            return false;
        }
        // Mid-walk when the time ran out: its answer is on the way.
        while (sem_wait(&slot.answered) != 0 && errno == EINTR) {
        }
        break;
    }
    count = slot.count;
    slot.state = slot_idle;
    return count > 0;
}

void take_back_late_answers(Profiler& p) {
    for (std::atomic<pid_t>& late : p.slot.late) {
        pid_t tid = late.exchange(0);
        if (tid == 0) continue;
        for (HitchThread& t : p.threads) {
            if (t.tid == tid) t.deaf = false;
        }
    }
}

void sample_all(Profiler& p) {
    take_back_late_answers(p);
    for (HitchThread& t : p.threads) {
        uint64_t cpu = 0;
        if (!read_cpu_ns(t.cpu_clock, cpu)) continue;
        uint64_t delta = cpu - t.last_cpu_ns;
        t.last_cpu_ns = cpu;
        if (t.deaf || (delta == 0 && !t.always_sample)) continue;
        int count = 0;
        int64_t time = 0;
        if (!sample_thread(p, t, count, time)) continue;
        uintptr_t addresses[max_frames];
        int n = 0;
        for (int i = 0; i < count; ++i) addresses[n++] = reinterpret_cast<uintptr_t>(p.slot.addresses[i]);
        uint64_t hash = hitch_stack_hash(addresses, n);
        auto [it, inserted] = p.stacks.try_emplace(hash, uint32_t(p.stacks.size()));
        if (inserted) {
            std::fprintf(p.log, "S %u", it->second);
            for (int i = 0; i < n; ++i) std::fprintf(p.log, " %llx", (unsigned long long)addresses[i]);
            std::fputc('\n', p.log);
        }
        std::fprintf(p.log, "s %lld %lu %u %llu\n", (long long)time, (unsigned long)t.tid, it->second,
                     (unsigned long long)delta);
    }
}

std::vector<std::pair<pid_t, std::string>> list_threads(pid_t skip_a, pid_t skip_b) {
    std::vector<std::pair<pid_t, std::string>> list;
    DIR* dir = opendir("/proc/self/task");
    if (dir == nullptr) return list;
    while (dirent* entry = readdir(dir)) {
        pid_t tid = pid_t(std::atoi(entry->d_name));
        if (tid <= 0 || tid == skip_a || tid == skip_b) continue;
        std::string name;
        std::ifstream comm("/proc/self/task/" + std::to_string(tid) + "/comm");
        std::getline(comm, name);
        // The host cuts names at 15 bytes; the runtime keeps the full ones.
        list.emplace_back(tid, ozarur::platform::thread_name(tid, name));
    }
    closedir(dir);
    return list;
}

void scan_thread(Profiler* p) {
    ozarur::platform::set_current_thread_name("Hitch Profiler Scan");
    pid_t self = current_tid();
    for (;;) {
        auto list = list_threads(p->profiler_tid, self);
        {
            std::lock_guard lock(p->thread_list_lock);
            p->pending_threads = std::move(list);
            p->list_changed = true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
}

void profiler_thread(Profiler* p) {
    ozarur::platform::set_current_thread_name("Hitch Profiler");
    sched_param param{};
    param.sched_priority = sched_get_priority_max(SCHED_FIFO);
    pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);  // refused without privileges: fine
    p->profiler_tid = current_tid();
    std::thread(scan_thread, p).detach();

    int64_t last_scan = -module_rescan_us - 1;
    int64_t last_flush = 0;
    for (;;) {
        int64_t begin = now_us();
        if (begin - last_scan > module_rescan_us) {
            scan_modules(*p);
            last_scan = begin;
        }
        take_thread_list(*p);
        write_events(*p, begin);
        sample_all(*p);
        if (begin - last_flush > flush_interval_us) {
            std::fflush(p->log);
            last_flush = begin;
        }
        p->ticks.fetch_add(1, std::memory_order_release);
        p->ticks.notify_all();
        int64_t wait = std::max(min_wait_us, tick_us - (now_us() - begin));
        std::this_thread::sleep_for(std::chrono::microseconds(wait));
    }
}

} // namespace

int hitch_sample_signal() { return SIGRTMIN + 6; }

uint64_t hitch_stack_hash(const uintptr_t* addresses, int count) {
    uint64_t h = 0x14650FB0739D0383ull;
    for (int i = 0; i < count; ++i) h = (h ^ uint64_t(addresses[i])) * 0x100000001B3ull;
    return h;
}

void hitch_profiler_start() {
    const char* path = std::getenv("VESSIK_HITCH_LOG");
    if (path == nullptr || path[0] == '\0') {
        return;
    }
    std::call_once(g_start_once, [path] {
        std::FILE* log = std::fopen(path, "w");
        if (log == nullptr) {
            std::fprintf(stderr, "Hitch profiler: can't open %s\n", path);
            return;
        }
        auto* p = new Profiler();
        p->log = log;
        p->buffer.resize(1 << 20);
        std::setvbuf(log, p->buffer.data(), _IOFBF, p->buffer.size());
        p->start = std::chrono::steady_clock::now();
        sem_init(&p->slot.answered, 0, 0);
        // The first walk loads the unwinder; done here so the signal handler never does it.
        void* warm[4];
        backtrace(warm, 4);
        struct sigaction action {};
        action.sa_sigaction = sample_handler;
        action.sa_flags = SA_SIGINFO | SA_RESTART;
        sigemptyset(&action.sa_mask);
        g_profiler = p;
        sigaction(hitch_sample_signal(), &action, nullptr);
        std::fprintf(log, "F %lld\n", 1'000'000'000ll);
        ozarur::present_profile_hook = hitch_present_event;
        ozarur::gfx_task_profile_hook = hitch_display_list_event;
        std::thread(profiler_thread, p).detach();
        std::printf("Hitch profiler: logging to %s\n", path);
    });
}

void hitch_profiler_event(std::string_view text) {
    if (g_profiler == nullptr) return;
    std::lock_guard lock(g_profiler->events_lock);
    g_profiler->pending_events.push_back({now_us(), std::string(text)});
}

void hitch_display_list_event(int flag) { hitch_profiler_event(flag ? "D" : "d"); }
void hitch_present_event(int flag) { hitch_profiler_event(flag ? "P" : "p"); }

void hitch_profiler_wait_ticks(uint64_t count) {
    if (g_profiler == nullptr) return;
    uint64_t seen = g_profiler->ticks.load(std::memory_order_acquire);
    const uint64_t until = seen + count;
    while (seen < until) {
        g_profiler->ticks.wait(seen, std::memory_order_acquire);
        seen = g_profiler->ticks.load(std::memory_order_acquire);
    }
}

void hitch_profiler_flush() {
    if (g_profiler != nullptr) std::fflush(g_profiler->log);
}

} // namespace vessik
