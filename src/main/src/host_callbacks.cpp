#include "vessik/host_callbacks.hpp"

#include <atomic>
#include <cstdio>
#include <vector>

#include "ozarur/game_memory.hpp"
#include "ozarur/records.hpp"
#include "rsp/aspMain.hpp"
#include "vessik/race/simulation.hpp"
#include "vessik/version.hpp"
#include "zarnikui/message_box.hpp"

namespace vessik {

namespace {

std::atomic<uint8_t*> g_rdram{nullptr};

} // namespace

ozarur::RspUcodeFunction* get_rsp_microcode_host(const ozarur::OSTask* task) {
    if (task->type == ozarur::task_type_audio) {
        return aspMain;
    }
    std::fprintf(stderr, "Unknown task: %u\n", task->type);
    return nullptr;
}

void set_host_rdram(uint8_t* rdram) { g_rdram.store(rdram); }
uint8_t* host_rdram() { return g_rdram.load(); }

std::string game_thread_name_host(uint32_t thread) {
    uint8_t* rdram = g_rdram.load();
    int32_t id = rdram != nullptr ? int32_t(ozarur::game_word(rdram, thread + ozarur::thread_record::id)) : 0;
    return "[Game] " + std::to_string(id);
}

void host_message_box(const char* text) {
    std::printf("[ERROR] %s\n", text);
    std::fflush(stdout);
    if (!sim_enabled()) {
        zarnikui::show_message_box(std::string(program_name), text);
    }
}

} // namespace vessik
