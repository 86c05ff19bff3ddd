// The microcode's frame: start, chunked fetch of the command list, dispatch through the jump
// table in DMEM, and the end of the task.
#include <cstdio>

#include "asp_commands.hpp"
#include "ozarur/rsp.hpp"
#include "rsp/aspMain.hpp"

namespace vessik::rsp {
namespace {

// IMEM addresses of the frame and of every command handler. A computed jump may reach any of
// them; anything else ends the task with exit value 3.
enum : uint32_t {
    entry_first_chunk = 0x10C0,
    entry_dispatch = 0x1130,
    entry_fetch_done = 0x1178,
};

// Frame states that are not IMEM entries (outside 0x1000..0x1FFF, so no jump can reach them).
enum : uint32_t {
    fetch_chunk = 0x10000,
    next_command = 0x10001,
    dispatch_one = 0x10002,
};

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
        case entry_dispatch: {
            r[reg::command_ptr] = dmem::commands;
            r[reg::chunk_counter] = chunk_length;
            // Dispatch one command.
            [[fallthrough]];
        }
        case dispatch_one: {
            uint32_t p = r[reg::command_ptr];
            s.w0 = r[reg::w0] = dword(s, p);
            s.w1 = r[reg::w1] = dword(s, p + 4);
            r[reg::command_ptr] = p + 8;
            r[reg::data_ptr] += 8;
            r[reg::remaining] -= 8;
            r[reg::chunk_counter] -= 8;
            // Only the opcode's low seven bits index the table; entries past 16 read the DMEM
            // after it.
            uint32_t op = s.w0 >> 24;
            uint32_t entry = dhalf(s, dmem::jump_table + ((op * 2) & 0xFF));
            pc = r[reg::at] = (entry & 0xFFF) | 0x1000;
            break;
        }
        case next_command:
            if (int32_t(r[reg::chunk_counter]) > 0) {
                pc = dispatch_one;
            } else if (int32_t(r[reg::remaining]) > 0) {
                r[reg::resume] = entry_dispatch;
                pc = fetch_chunk;
            } else {
                return 1;
            }
            break;

        // Command handlers, by IMEM entry (opcode in the game's lists beside each).
        case 0x1118: /* 0x00 no operation */ pc = next_command; break;
        case 0x1470: /* 0x01 */ cmd_adpcm_decode(s, Entry::start); pc = next_command; break;
        case 0x14FC: cmd_adpcm_decode(s, Entry::after_load); pc = next_command; break;
        case 0x11DC: /* 0x02 */ cmd_clear_buffer(s); pc = next_command; break;
        case 0x1B38: /* 0x03 */ cmd_envelope_mixer(s, Entry::start); pc = next_command; break;
        case 0x1B8C: cmd_envelope_mixer(s, Entry::after_load); pc = next_command; break;
        case 0x1214: /* 0x04 */ cmd_load_buffer(s); pc = next_command; break;
        case 0x187C: /* 0x05 */ cmd_resample(s, Entry::start); pc = next_command; break;
        case 0x18C8: cmd_resample(s, Entry::after_load); pc = next_command; break;
        case 0x1254: /* 0x06 */ cmd_save_buffer(s); pc = next_command; break;
        case 0x12D0: /* 0x07 */ cmd_segment(s); pc = next_command; break;
        case 0x12EC: /* 0x08 */ cmd_set_buffer(s); pc = next_command; break;
        case 0x1328: /* 0x09 */ cmd_set_volume(s); pc = next_command; break;
        case 0x140C: /* 0x0A */ cmd_dmem_move(s); pc = next_command; break;
        case 0x1294: /* 0x0B */ cmd_load_adpcm_book(s); pc = next_command; break;
        case 0x1E24: /* 0x0C */ cmd_mixer(s); pc = next_command; break;
        case 0x138C: /* 0x0D */ cmd_interleave(s); pc = next_command; break;
        case 0x170C: /* 0x0E */ cmd_pole_filter(s, Entry::start); pc = next_command; break;
        case 0x1790: cmd_pole_filter(s, Entry::after_load); pc = next_command; break;
        case 0x144C: /* 0x0F */ cmd_set_loop(s); pc = next_command; break;
        // Continuations after a transfer or a state save: the command's work is done.
        case 0x1240: case 0x1280: case 0x12BC:
        case 0x16F8: case 0x1E10: case 0x1B24: case 0x1868:
            pc = next_command;
            break;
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
