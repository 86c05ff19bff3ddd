// The microcode's frame: start, chunked fetch of the command list, dispatch through the jump
// table in DMEM, and the end of the task.
#include <array>
#include <cstdio>

#include "asp_commands.hpp"
#include "ozarur/rsp.hpp"
#include "rsp/aspMain.hpp"

namespace vessik::rsp {
namespace {

// IMEM addresses of the frame. A computed jump may reach them as well as every command entry;
// anything else ends the task with exit value 3.
enum : uint32_t {
    entry_first_chunk = 0x10C0,
    entry_dispatch = 0x1130,
    entry_fetch_done = 0x1178,
};

// Frame states that are not IMEM entries (outside 0x1000..0x1FFF, so no jump can reach them).
enum : uint32_t {
    fetch_chunk = 0x10000,
    run_chunk = 0x10001,
    list_done = 0x10002,
};

// What a command entry runs; null for the frame's own entries and for addresses that are no
// entry at all, which go back to the frame.
using Handler = void (*)(AspState& s);

void no_operation(AspState&) {}
void adpcm_decode(AspState& s) { cmd_adpcm_decode(s, Entry::start); }
void adpcm_decode_after_load(AspState& s) { cmd_adpcm_decode(s, Entry::after_load); }
void envelope_mixer(AspState& s) { cmd_envelope_mixer(s, Entry::start); }
void envelope_mixer_after_load(AspState& s) { cmd_envelope_mixer(s, Entry::after_load); }
void resample(AspState& s) { cmd_resample(s, Entry::start); }
void resample_after_load(AspState& s) { cmd_resample(s, Entry::after_load); }
void pole_filter(AspState& s) { cmd_pole_filter(s, Entry::start); }
void pole_filter_after_load(AspState& s) { cmd_pole_filter(s, Entry::after_load); }
// After a transfer or a state save the command's work is done.
void continuation(AspState&) {}

struct CommandEntry {
    uint32_t entry;
    Handler handler;
};

// Command handlers by IMEM entry (opcode in the game's lists beside each).
constexpr CommandEntry command_entries[] = {
    {0x1118, no_operation},               // 0x00
    {0x1470, adpcm_decode},               // 0x01
    {0x14FC, adpcm_decode_after_load},
    {0x11DC, cmd_clear_buffer},           // 0x02
    {0x1B38, envelope_mixer},             // 0x03
    {0x1B8C, envelope_mixer_after_load},
    {0x1214, cmd_load_buffer},            // 0x04
    {0x187C, resample},                   // 0x05
    {0x18C8, resample_after_load},
    {0x1254, cmd_save_buffer},            // 0x06
    {0x12D0, cmd_segment},                // 0x07
    {0x12EC, cmd_set_buffer},             // 0x08
    {0x1328, cmd_set_volume},             // 0x09
    {0x140C, cmd_dmem_move},              // 0x0A
    {0x1294, cmd_load_adpcm_book},        // 0x0B
    {0x1E24, cmd_mixer},                  // 0x0C
    {0x138C, cmd_interleave},             // 0x0D
    {0x170C, pole_filter},                // 0x0E
    {0x1790, pole_filter_after_load},
    {0x144C, cmd_set_loop},               // 0x0F
    {0x1240, continuation}, {0x1280, continuation}, {0x12BC, continuation}, {0x16F8, continuation},
    {0x1E10, continuation}, {0x1B24, continuation}, {0x1868, continuation},
};

// Every IMEM address (its low 12 bits) to its handler, so that a command costs one lookup and
// one call, as through a plain opcode table.
constexpr std::array<Handler, 0x1000> handler_at = [] {
    std::array<Handler, 0x1000> table{};
    for (const CommandEntry& c : command_entries) {
        table[c.entry & 0xFFF] = c.handler;
    }
    return table;
}();

void print_register_dump(const AspState& s) {
    for (int line = 0; line < 4; line++) {
        std::printf(line == 0 ? "Register dump: " : "               ");
        for (int i = 0; i < 8; i++) {
            int n = line * 8 + i;
            char name[8];
            std::snprintf(name, sizeof name, "r%d", n);
            std::printf("%-3s = %08X%s", name, s.r[n], i == 7 ? "\n" : " ");
        }
    }
}

int unhandled_jump(const AspState& s, uint32_t target, const char* file, int line) {
    std::printf("Unhandled jump target 0x%04X in microcode aspMain, coming from [%s:%d]\n", target, file, line);
    print_register_dump(s);
    std::fflush(stdout);
    return 3;
}

// Runs the chunk's commands from the command pointer on (at least one, as the microcode does),
// each decoded and dispatched once. The frame's registers live in locals meanwhile and are back
// in `s.r` on return. Returns where the frame goes on: the next chunk's fetch, the end of the
// list, or the target of a jump that reached no command entry.
uint32_t run_commands(AspState& s) {
    auto& r = s.r;
    uint32_t p = r[reg::command_ptr];
    uint32_t data_ptr = r[reg::data_ptr];
    int32_t remaining = int32_t(r[reg::remaining]);
    int32_t chunk_counter = int32_t(r[reg::chunk_counter]);
    uint32_t target;
    uint32_t next;
    for (;;) {
        s.w0 = dword(s, p);
        s.w1 = dword(s, p + 4);
        p += 8;
        data_ptr += 8;
        remaining -= 8;
        chunk_counter -= 8;
        // Only the opcode's low seven bits index the table; entries past 16 read the DMEM
        // after it.
        uint32_t op = s.w0 >> 24;
        target = (dhalf(s, dmem::jump_table + ((op * 2) & 0xFF)) & 0xFFF) | 0x1000;
        Handler handler = handler_at[target & 0xFFF];
        if (handler == nullptr) {
            next = target;
            break;
        }
        handler(s);
        if (chunk_counter <= 0) {
            next = remaining > 0 ? fetch_chunk : list_done;
            break;
        }
    }
    r[reg::at] = target;
    r[reg::w0] = s.w0;
    r[reg::w1] = s.w1;
    r[reg::command_ptr] = p;
    r[reg::data_ptr] = data_ptr;
    r[reg::remaining] = uint32_t(remaining);
    r[reg::chunk_counter] = uint32_t(chunk_counter);
    return next;
}

int run(uint8_t* rdram) {
    AspState s;
    s.rdram = rdram;
    s.dmem = ozarur::rsp::state().dmem.data();
    auto& r = s.r;

    r[reg::data_ptr] = dword(s, dmem::task_data_ptr);
    r[reg::remaining] = dword(s, dmem::task_data_size);
    r[reg::resume] = entry_first_chunk;
    uint32_t chunk_length = 0;

    uint32_t pc = fetch_chunk;
    for (;;) {
        switch (pc) {
        case fetch_chunk: {
            int32_t remaining = int32_t(r[reg::remaining]);
            chunk_length = uint32_t(std::min<int32_t>(remaining, dmem::command_chunk));
            dma_to_dmem(s, dmem::commands, r[reg::data_ptr], int32_t(chunk_length) - 1);
            r[reg::ra] = entry_fetch_done;
            pc = entry_fetch_done;
            break;
        }
        case entry_fetch_done:
            pc = r[reg::resume];
            break;
        case entry_first_chunk:
            // Segment 0 addresses game memory directly, whatever the microcode data holds.
            set_dword(s, dmem::segments, 0);
            pc = entry_dispatch;
            break;
        case entry_dispatch:
            r[reg::command_ptr] = dmem::commands;
            r[reg::chunk_counter] = chunk_length;
            pc = run_chunk;
            break;
        case run_chunk:
            pc = run_commands(s);
            if (pc == fetch_chunk) {
                r[reg::resume] = entry_dispatch;
            }
            break;
        case list_done:
            return 1;
        default:
            return unhandled_jump(s, pc, __FILE_NAME__, __LINE__);
        }
    }
}

} // namespace
} // namespace vessik::rsp

int aspMain(uint8_t* rdram, uint32_t /*ucode_address*/) {
    return vessik::rsp::run(rdram);
}
