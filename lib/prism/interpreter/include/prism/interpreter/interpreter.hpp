#pragma once
// The display-list interpreter: the object through which the renderer hands each graphics task
// of the game to the emulated RSP and RDP. For every task it makes sure the task's microcode is
// known, then walks the display list in game memory one 64-bit command at a time through the
// current microcode's command table. A list that faults is ended with a line on standard error
// and, once per run, a report and a snapshot of game memory in the data folder.
//
// Calling order per graphics task, on the runtime's graphics thread: the RSP's reset, loadUCode,
// then runDisplayList (or runRDPList for raw RDP lists).
#include <cstdint>

#include "prism/interpreter/gbi.hpp"
#include "prism/interpreter/ucode_database.hpp"

namespace keel {
struct RenderInterface;
struct RenderDevice;
struct RenderCommandList;
struct RenderFramebuffer;
} // namespace keel

namespace Prism {

class State;

class DisplayListInterpreter {
public:
    // Detection looks microcodes up in the given database, which must outlive the interpreter.
    explicit DisplayListInterpreter(const GBIDatabase& database = builtinGBIDatabase());

    void setState(State* state);

    // Makes the microcode at these addresses current: detects it when the addresses differ from
    // the last ones, then runs its task reset (fromTask) or load reset hook. A load from a
    // display list (fromTask false) first closes the draw being built.
    void loadUCode(uint32_t textAddress, uint32_t dataAddress, bool fromTask);
    // Runs the display list at list (game memory base + listAddress); null runs nothing.
    void runDisplayList(uint32_t listAddress, const uint8_t* list);
    // Runs the raw RDP commands in [begin, end); a command cut at end waits for the next list.
    void runRDPList(uint32_t listAddress, const uint8_t* begin, const uint8_t* end);

    const GBI* currentGBI() const { return currentGBI_; }
    GBITable& table() { return table_; }
    uint32_t textAddress() const { return textAddress_; }
    uint32_t dataAddress() const { return dataAddress_; }

    // The opcode byte of the renderer's own commands; 0 when they are off.
    uint8_t extendedOpcode = 0;
    CommandHandler extendedHandler = nullptr;

private:
    void reportFault(uint32_t listAddress, const uint8_t* cursor);

    const GBIDatabase& database_;
    State* state_ = nullptr;
    GBITable table_;
    GBI* currentGBI_ = nullptr;
    uint32_t textAddress_ = 0;
    uint32_t dataAddress_ = 0;
};

// The message of a list whose walk left game memory.
inline constexpr const char* FaultOutsideGameMemory = "display list left game memory";
// The message of a list that ran State::commandLimit commands without ending (one that branches
// back into itself would otherwise hang the graphics thread).
inline constexpr const char* FaultNeverEnds = "display list did not end";

// The fault files are written once per run; this makes the next fault write them again (a new
// run, as tests see it).
void resetFaultFilesWritten();

// The UI framework's hooks into the renderer: set together once at start, read by the
// application (init after the device exists, deinit at shutdown) and the present thread (draw,
// after the frame is composed and before it is presented). A null hook is skipped.
using RenderHookInit = void (*)(keel::RenderInterface* renderInterface, keel::RenderDevice* device);
using RenderHookDraw = void (*)(keel::RenderCommandList* commandList, keel::RenderFramebuffer* framebuffer);
using RenderHookDeinit = void (*)();
void setRenderHooks(RenderHookInit init, RenderHookDraw draw, RenderHookDeinit deinit);
RenderHookInit getRenderHookInit();
RenderHookDraw getRenderHookDraw();
RenderHookDeinit getRenderHookDeinit();

} // namespace Prism
