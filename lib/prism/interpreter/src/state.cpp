#include "prism/interpreter/state.hpp"

#include <bit>

#include "prism/interpreter/gbi.hpp"
#include "prism/interpreter/rdp.hpp"
#include "prism/interpreter/rsp.hpp"
#include "prism/render/workload_queue.hpp"

namespace Prism {

State::State(uint8_t* rdramBase, uint32_t rdramSize, uint32_t* interruptRegister_,
             InterruptCallback interruptCallback_)
    : rdram(rdramBase, rdramSize), interruptRegister(interruptRegister_),
      interruptCallback(std::move(interruptCallback_)),
      ownWorkloads_{std::make_unique<Workload>(), std::make_unique<Workload>()}, workload_(ownWorkloads_[0].get()) {
    rsp = std::make_unique<RSP>(this);
    rdp = std::make_unique<RDP>(this);
    rsp->reset();
    rdp->reset();
    drawCall = DrawCall{};
}

State::~State() = default;

void State::setup(const StateSetup& setup) {
    device = setup.device;
    shaderCache = setup.shaderCache;
    textureCache = setup.textureCache;
    pairRenderer = setup.pairRenderer;
    highPrecisionColor = setup.highPrecisionColor;
    setWorkloadQueue(setup.workloadQueue);
    applySampleCount();
}

void State::reconfigure() { applySampleCount(); }

void State::applySampleCount() {
    const uint32_t samples = userConfiguration.msaaSampleCount();
    if (pairRenderer != nullptr) {
        pairRenderer->configure(samples);
    }
    // The render flags carry the exponent of a power-of-two count up to 8.
    if (samples != 0 && samples <= 8 && (samples & (samples - 1)) == 0) {
        sampleCountExponent = uint32_t(std::countr_zero(samples));
    }
}

void State::setWorkload(Workload* workload, uint32_t index) {
    workload_ = workload != nullptr ? workload : ownWorkloads_[index & 1].get();
    workloadIndex_ = index;
}

void State::setWorkloadQueue(WorkloadQueue* queue) {
    queue_ = queue;
    if (queue_ != nullptr) {
        int32_t index = queue_->writeIndex();
        setWorkload(&queue_->slot(index), uint32_t(index));
    } else {
        setWorkload(nullptr, 0);
    }
}

Workload& State::submittedWorkload() {
    if (queue_ != nullptr) {
        return queue_->slot(queue_->previousWriteIndex());
    }
    return *ownWorkloads_[(workloadIndex_ + 1) & 1];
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
