#include "prism/interpreter/state.hpp"

#include "prism/interpreter/gbi.hpp"
#include "prism/interpreter/rdp.hpp"
#include "prism/interpreter/rsp.hpp"

namespace Prism {

State::State(uint8_t* rdramBase, uint32_t rdramSize, uint32_t* interruptRegister_,
             InterruptCallback interruptCallback_)
    : rdram(rdramBase, rdramSize), interruptRegister(interruptRegister_),
      interruptCallback(std::move(interruptCallback_)), ownWorkload_(std::make_unique<Workload>()),
      workload_(ownWorkload_.get()) {
    rsp = std::make_unique<RSP>(this);
    rdp = std::make_unique<RDP>(this);
    rsp->reset();
    rdp->reset();
    drawCall = DrawCall{};
}

State::~State() = default;

void State::setWorkload(Workload* workload, uint32_t index) {
    workload_ = workload != nullptr ? workload : ownWorkload_.get();
    workloadIndex_ = index;
}

void State::raiseDPInterrupt() {
    if (interruptRegister != nullptr) {
        *interruptRegister |= 0x20;
    }
    if (interruptCallback) {
        interruptCallback(*this);
    }
}

void State::raiseSPInterrupt() {
    if (interruptRegister != nullptr) {
        *interruptRegister |= 0x01;
    }
    if (interruptCallback) {
        interruptCallback(*this);
    }
}

const uint8_t* State::popDisplayList() {
    if (displayListStack.empty()) {
        return nullptr;
    }
    const uint8_t* top = displayListStack.back();
    displayListStack.pop_back();
    return top;
}

uint32_t State::recordCall(const uint8_t* from, uint32_t to, uint8_t opcode) {
    callHistory[callCount % 64] = {from == nullptr ? 0 : rdram.offsetOf(from), to, opcode};
    return ++callCount;
}

} // namespace Prism
