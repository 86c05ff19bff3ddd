#include "prism/interpreter/interpreter.hpp"

#include <algorithm>
#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>

#include "commands.hpp"
#include "prism/directories.hpp"
#include "prism/gbi_encoding.hpp"
#include "prism/interpreter/rdp.hpp"
#include "prism/interpreter/rsp.hpp"
#include "prism/interpreter/state.hpp"

namespace Prism {

namespace {

std::atomic<bool> g_faultFilesWritten{false};

struct RenderHooks {
    RenderHookInit init = nullptr;
    RenderHookDraw draw = nullptr;
    RenderHookDeinit deinit = nullptr;
};
RenderHooks g_renderHooks;

uint8_t opcodeAt(const uint8_t* cursor) { return cursor[3]; }

// The snapshot holds the first 16 MiB of game memory, or all of it when there is less.
constexpr uint32_t kSnapshotSize = 0x1000000;

} // namespace

DisplayListInterpreter::DisplayListInterpreter(const GBIDatabase& database)
    : extendedHandler(commands::extendedCommand), database_(database) {}

void DisplayListInterpreter::setState(State* state) {
    state_ = state;
    if (state_ != nullptr) {
        state_->interpreter = this;
    }
}

void DisplayListInterpreter::loadUCode(uint32_t textAddress, uint32_t dataAddress, bool fromTask) {
    if (!fromTask) {
        state_->flushDraw();
    }
    textAddress &= 0xFFFFF8;
    dataAddress &= 0xFFFFF8;
    if (textAddress != textAddress_ || dataAddress != dataAddress_) {
        currentGBI_ = detectGBI(database_, table_, state_->rdram, textAddress, dataAddress);
        if (currentGBI_ != nullptr) {
            state_->rsp->setGBI(currentGBI_);
        }
        // Stored whether or not detection succeeded, so an unknown microcode is not detected
        // again for every task.
        textAddress_ = textAddress;
        dataAddress_ = dataAddress;
    }
    if (currentGBI_ != nullptr) {
        ResetHook hook = fromTask ? currentGBI_->taskReset : currentGBI_->loadReset;
        if (hook != nullptr) {
            hook(*state_);
        }
    }
}

void DisplayListInterpreter::runDisplayList(uint32_t listAddress, const uint8_t* list) {
    State& state = *state_;
    state.displayListTimer.start();
    state.displayListAddress = listAddress;
    state.displayListCounter++;
    state.checkFramebufferChanges();
    state.recordCall(nullptr, listAddress, 0);
    if (list == nullptr) {
        state.displayListTimer.end();
        return;
    }
    const uint8_t* cursor = list;
    bool faulted = false;
    uint64_t commands = 0;
    while (currentGBI_ != nullptr) {
        if (state.faultMessage != nullptr) {
            cursor -= 8;
            faulted = true;
            break;
        }
        if (++commands > state.commandLimit) {
            state.faultMessage = FaultNeverEnds;
            faulted = true;
            break;
        }
        // A list that never reaches its end would walk past game memory: leaving it is a fault.
        if (!state.rdram.containsPointer(cursor, 8)) {
            state.faultMessage = FaultOutsideGameMemory;
            faulted = true;
            break;
        }
        uint8_t opcode = opcodeAt(cursor);
        if (extendedOpcode != 0 && opcode == extendedOpcode) {
            if (extendedHandler != nullptr) {
                extendedHandler(state, cursor);
            }
        } else if (CommandHandler handler = currentGBI_->handlers[opcode]; handler != nullptr) {
            handler(state, cursor);
        }
        if (cursor == nullptr) {
            break;
        }
        cursor += 8;
    }
    if (currentGBI_ == nullptr && !faulted) {
        // No microcode at the start, or a load-microcode command found none.
        if (state.faultMessage != nullptr) {
            cursor -= 8;
        }
        faulted = true;
    }
    if (faulted) {
        reportFault(listAddress, cursor);
        state.faultMessage = nullptr;
        state.displayListStack.clear();
    }
    state.displayListTimer.end();
}

void DisplayListInterpreter::runRDPList(uint32_t listAddress, const uint8_t* begin, const uint8_t* end) {
    State& state = *state_;
    RDP& rdp = *state.rdp;
    state.displayListTimer.start();
    state.displayListAddress = listAddress;
    state.displayListCounter++;
    state.checkFramebufferChanges();
    const GBI& raw = table_.rawRDP();
    // Nothing outside game memory is read: the list stops at the end of the usable extent.
    const uint8_t* limit = state.rdram.base() + state.rdram.size();
    if (end > limit) {
        end = limit;
    }
    if (begin == nullptr || end == nullptr || begin >= end || !state.rdram.containsPointer(begin, 1)) {
        state.displayListTimer.end();
        return;
    }
    if (rdp.partialBytesMissing > 0) {
        uint32_t n = std::min<uint32_t>(rdp.partialBytesMissing, uint32_t(end - begin));
        std::memcpy(rdp.partialBytes + rdp.partialBytesHeld, begin, n);
        begin += n;
        if (n < rdp.partialBytesMissing) {
            rdp.partialBytesHeld += n;
            rdp.partialBytesMissing -= n;
            state.displayListTimer.end();
            return;
        }
        const uint8_t* stored = rdp.partialBytes;
        if (CommandHandler handler = raw.handlers[opcodeAt(stored) & 0x3F]; handler != nullptr) {
            handler(state, stored);
        }
        rdp.partialBytesHeld = 0;
        rdp.partialBytesMissing = 0;
    }
    while (begin < end) {
        uint8_t op = opcodeAt(begin) & 0x3F;
        uint32_t length;
        const uint8_t* cursor = begin;
        if (extendedOpcode != 0 && op == extendedOpcode) {
            length = 1;
            if (extendedHandler != nullptr) {
                extendedHandler(state, cursor);
            }
        } else {
            length = gbi::rdp::rawLength(op);
            if (begin + 8 * length > end) {
                uint32_t held = uint32_t(end - begin);
                std::memcpy(rdp.partialBytes, begin, held);
                rdp.partialBytesHeld = held;
                rdp.partialBytesMissing = 8 * length - held;
                break;
            }
            if (CommandHandler handler = raw.handlers[op]; handler != nullptr) {
                handler(state, cursor);
            }
        }
        if (cursor == nullptr) {
            break;
        }
        begin += 8 * length;
    }
    state.displayListTimer.end();
}

void DisplayListInterpreter::reportFault(uint32_t listAddress, const uint8_t* cursor) {
    State& state = *state_;
    const char* message = state.faultMessage != nullptr ? state.faultMessage : "unknown microcode loaded";
    uint32_t at = state.rdram.offsetOf(cursor);
    std::fprintf(stderr, "[Prism] Display list fault: %s at 0x%08X (task list 0x%08X); list ended.\n", message, at,
                 listAddress);
    std::filesystem::path folder = getDataDirectory();
    if (folder.empty() || g_faultFilesWritten.exchange(true)) {
        return;
    }
    if (FILE* f = std::fopen((folder / "dl_fault.txt").c_str(), "w")) {
        std::fprintf(f, "Display list fault: %s; the list was ended at 0x%08X.\n", message, at);
        std::fprintf(f, "Task display list: 0x%08X. Display list counter: %llu.\n", listAddress,
                     (unsigned long long)state.displayListCounter);
        std::fprintf(f, "Microcode text 0x%08X data 0x%08X. RDPHALF_1: 0x%08X.\n", textAddress_, dataAddress_,
                     state.rdpHalf1);
        std::fprintf(f, "\nLast jumps, oldest first (from -> to, opcode; 00 = a task's start):\n");
        uint32_t first = state.callCount > 64 ? state.callCount - 64 : 0;
        for (uint32_t i = first; i < state.callCount; i++) {
            const State::CallRecord& r = state.callHistory[i % 64];
            std::fprintf(f, "  0x%08X -> 0x%08X  %02X\n", r.from, r.to, r.opcode);
        }
        std::fprintf(f, "\nReturn stack, innermost last:\n");
        for (const uint8_t* entry : state.displayListStack) {
            std::fprintf(f, "  0x%08X\n", state.rdram.offsetOf(entry));
        }
        std::fprintf(f, "\nSegments:\n");
        for (size_t i = 0; i < 16; i++) {
            std::fprintf(f, "  %2zu 0x%08X\n", i, state.rsp->segments[i]);
        }
        std::fprintf(f, "\nRDRAM snapshot: dl_fault_rdram.bin (0x1000000 bytes from 0x80000000, 32-bit words in host "
                        "order).\n");
        std::fclose(f);
    }
    if (FILE* f = std::fopen((folder / "dl_fault_rdram.bin").c_str(), "wb")) {
        std::fwrite(state.rdram.base(), 1, std::min(kSnapshotSize, state.rdram.size()), f);
        std::fclose(f);
    }
}

void resetFaultFilesWritten() { g_faultFilesWritten = false; }

void setRenderHooks(RenderHookInit init, RenderHookDraw draw, RenderHookDeinit deinit) {
    g_renderHooks = {init, draw, deinit};
}
RenderHookInit getRenderHookInit() { return g_renderHooks.init; }
RenderHookDraw getRenderHookDraw() { return g_renderHooks.draw; }
RenderHookDeinit getRenderHookDeinit() { return g_renderHooks.deinit; }

} // namespace Prism
