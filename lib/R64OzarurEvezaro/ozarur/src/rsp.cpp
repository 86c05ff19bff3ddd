#include "ozarur/rsp.hpp"

#include <cstdio>
#include <cstring>

#include "ozarur/game_memory.hpp"

namespace ozarur::rsp {

State& state() {
    static State s;
    return s;
}

void init_rsp_tables() {
    auto& s = state();
    s.reciprocal[0] = 0xFFFF;
    for (uint64_t i = 1; i < 512; i++) {
        s.reciprocal[i] = uint16_t((((1ull << 34) / (i + 512)) + 1) >> 8);
    }
    constexpr uint64_t limit = 1ull << 44;
    for (uint64_t i = 0; i < 512; i++) {
        uint64_t a = (i | 0x200) >> (i & 1);
        // The smallest b from 0x20000 upward with a * (b + 1)^2 >= 2^44, found from an estimate.
        uint64_t b = 0x20000;
        while (a * (b + 1) * (b + 1) < limit) {
            uint64_t step = (b + 1) / 64 + 1;
            uint64_t next = b + step;
            if (a * (next + 1) * (next + 1) >= limit) {
                break;
            }
            b = next;
        }
        while (a * (b + 1) * (b + 1) < limit) {
            b++;
        }
        s.inverse_sqrt[i] = uint16_t(b >> 1);
    }
}

bool run_rsp_task(uint8_t* rdram, const OSTask* task) {
    RspUcodeFunction* ucode = nullptr;
    if (auto get = callbacks().rsp.get_rsp_microcode) {
        ucode = get(task);
    }
    if (ucode == nullptr) {
        std::fprintf(stderr, "No registered RSP ucode for %u (returned `nullptr`)\n", task->type);
        return false;
    }
    auto& dmem = state().dmem;
    std::memcpy(dmem.data() + task_offset, task, sizeof(OSTask));
    // DMEM keeps game memory's byte order and the source is 8-byte aligned, so the words copy as
    // they stand.
    GameAddress data = game_memory_base_address | (task->ucode_data & 0xFF'FFF8u);
    std::memcpy(dmem.data(), game_pointer(rdram, data), data_copy_size);
    int exit_reason = ucode(rdram, task->ucode);
    if (exit_reason != 1) {
        std::fprintf(stderr, "RSP ucode %u exited unexpectedly. exit_reason: %i\n", task->type, exit_reason);
        return false;
    }
    return true;
}

} // namespace ozarur::rsp
