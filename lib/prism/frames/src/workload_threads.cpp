// The "Prism Workload" thread: one published slot at a time, its configuration, the framebuffer
// shown, the display-frame plan and the display frames themselves.
#include <chrono>

#include "prism/frames/workload_threads.hpp"
#include "prism/render/fixed_point.hpp"
#include "prism/workers/render_worker.hpp"
#include "prism/workers/retired_objects.hpp"
#include "prism/workers/threads.hpp"

namespace Prism {

namespace {

// Waits on the present condition until the predicate holds or the deadline (steady-clock
// nanoseconds) passes.
template <class Predicate>
void waitPresentUntil(SharedRenderState& shared, uint64_t deadline, Predicate predicate) {
    std::unique_lock lock(shared.presentMutex);
    const uint64_t now = Timer::current();
    if (deadline > now) {
        shared.presentCondition.wait_for(lock, std::chrono::nanoseconds(deadline - now), predicate);
    }
}

} // namespace

void WorkloadThreads::renderThreadLoop() {
    setCurrentThreadName("Prism Workload");
    while (running_) {
        std::optional<int32_t> slot = queue_.takeWorkload();
        if (!slot.has_value()) {
            continue;
        }
        std::lock_guard render(queue_.renderMutex());
        if (setup_.presentQueue != nullptr) {
            setup_.presentQueue->waitForPresentId(queue_.slot(*slot).presentId);
        }
        if (!running_) {
            continue;
        }
        renderWorkload(*slot);
    }
}

void WorkloadThreads::updateConfiguration(const Workload& w) {
    bool resetTargets = false;
    bool idleChanged = false;
    bool idleWanted = false;
    {
        std::lock_guard lock(shared_->configMutex);
        resetTargets = shared_->configChanged || shared_->resetFramebuffersRequested;
        shared_->configChanged = false;
        shared_->resetFramebuffersRequested = false;
        const DisplayInfo display{shared_->windowWidth, shared_->windowHeight, shared_->displayRefreshRate};
        configuration_ = deriveWorkloadConfiguration(w.viInfo[0], w.viInfo[1], shared_->userConfig, display);
        configuration_.enhancementFlagA = shared_->enhancementFlagA;
        configuration_.enhancementFlagB = shared_->enhancementFlagB;
        shared_->resolutionScale[0] = configuration_.resolutionScale[0];
        shared_->resolutionScale[1] = configuration_.resolutionScale[1];
        shared_->targetRate = configuration_.targetRate;
        idleChanged = shared_->idleSettingChanged;
        idleWanted = shared_->userConfig.idleWorkActive;
    }
    if (resetTargets) {
        // The present thread may still show a display-frame target: let it finish the batch.
        {
            std::unique_lock lock(shared_->presentMutex);
            shared_->presentCondition.wait(lock, [&] {
                const PresentBatch& b = shared_->currentBatch();
                return b.presented >= b.ready || !running_;
            });
        }
        std::lock_guard lock(shared_->framebufferMutex);
        shared_->framebufferStorage.clear();
        shared_->renderTargetManager.destroyAll();
        shared_->framebufferManager.clearTileCopies();
        shared_->displayFrameTargets.clear();
    }
    if (idleChanged) {
        std::lock_guard lock(idleMutex_);
        idleActive_ = idleWanted;
        idleChanged_.notify_all();
    }
}

void WorkloadThreads::renderWorkload(int32_t slot) {
    Workload& w = queue_.slot(slot);
    const uint64_t workloadStart = Timer::current();
    workloadTimer.start();
    updateConfiguration(w);

    // The framebuffer shown: the last drawn pair whose framebuffer the present thread showed.
    std::optional<RenderTargetKey> displayKey;
    int32_t displayPairIndex = -1;
    {
        std::lock_guard lock(shared_->framebufferMutex);
        shared_->drawnFramebuffers.clear();
        shared_->drawnFramebufferSet.clear();
        for (int32_t i = int32_t(w.fbPairCount) - 1; i >= 0; i--) {
            const FramebufferPair& pair = w.fbPairs[size_t(i)];
            if (pair.drawColorRect.isEmpty() && shared_->drawnFramebufferSet.count(pair.colorAddress) != 0) {
                continue;
            }
            const bool drawn = pair.countsAsDrawn();
            if (drawn) {
                shared_->drawnFramebuffers.push_back(pair.colorAddress);
            }
            shared_->drawnFramebufferSet.insert(pair.colorAddress);
            if (drawn && !displayKey.has_value()) {
                const Framebuffer* shown = shared_->framebufferManager.findFramebuffer(pair.colorAddress);
                if (shown != nullptr && shown->presented) {
                    displayKey = RenderTargetKey{pair.colorAddress, pair.colorWidth, pair.colorSiz, RenderTargetColor};
                    displayPairIndex = i;
                }
            }
        }
    }

    DisplayFramePlanner::Request request;
    request.gameRate = w.gameRate;
    request.targetRate = configuration_.targetRate;
    request.targetRateIsDisplay = configuration_.targetRateIsDisplay;
    request.pausedRepeat = w.pausedRepeat;
    request.pausedWeight = w.debuggerRenderer.pausedWeight;
    request.displayChosen = displayKey.has_value();
    request.submitTime = queue_.submitTime(slot);
    const DisplayFramePlan plan = planner_.plan(request);
    const uint32_t frameCount = plan.count;
    // A game frame is one workload here, so every frame of a pipelined queue overlaps the next.
    const bool framePipelined = pipelined_;

    {
        std::lock_guard lock(shared_->configMutex);
        shared_->gameRate = w.gameRate;
    }
    const bool newPresent = w.presentId != lastPresentId_;
    {
        std::unique_lock lock(shared_->presentMutex);
        if (newPresent) {
            shared_->presentBatchIndex ^= 1;
        } else if (plan.interpolating) {
            shared_->presentCondition.wait(lock, [&] {
                const PresentBatch& b = shared_->currentBatch();
                return b.presented == 0 || b.presented >= b.ready || !running_;
            });
        }
        shared_->currentBatch() = PresentBatch{0, 0, 0, frameCount, false};
    }
    lastPresentId_ = w.presentId;

    const bool multisampled = shared_->multisampling.sampleCount > 1;
    if (plan.interpolating && displayKey.has_value()) {
        const size_t needed = multisampled ? frameCount : frameCount - 1;
        std::lock_guard lock(shared_->framebufferMutex);
        auto& targets = shared_->displayFrameTargets;
        while (targets.size() < needed) {
            targets.push_back(std::make_unique<RenderTarget>(displayKey->address, RenderTargetColor,
                                                             keel::RenderMultisampling{}, shared_->highPrecisionColor));
        }
    }

    const uint64_t loopStart = Timer::current();
    const int64_t beforeLoop = int64_t(Timer::microsecondsBetween(workloadStart, loopStart));
    const int64_t period = int64_t(planner_.periodMicroseconds());
    const uint32_t batchIndex = shared_->presentBatchIndex;
    uint32_t extraTargetsUsed = 0;
    uint32_t rendered = 0;
    int64_t renderedMicroseconds = 0;
    bool anyPipelined = false;
    float previousCurrent = 0.0f;
    for (uint32_t k = 0; k < frameCount; k++) {
        const bool paced = plan.displayPaced;
        if (plan.interpolating && k > 0 && !paced && period != 0) {
            const int64_t elapsed = int64_t(Timer::deltaMicroseconds(loopStart));
            const int64_t slice = (period - beforeLoop) / int64_t(frameCount);
            const int64_t average = rendered == 0 ? 0 : renderedMicroseconds / rendered;
            if (elapsed > int64_t(k) * slice || average + elapsed > period - beforeLoop) {
                planner_.skipFrames(1);
                continue;
            }
        }
        if (paced) {
            if (k >= 1) {
                const uint64_t end = planner_.pacedEnd();
                if (planner_.lastFrameTime() + planner_.frameIntervalMicroseconds() * 1000 < end) {
                    waitPresentUntil(*shared_, end, [&] {
                        return shared_->currentBatch().shown + (framePipelined ? 1 : 0) >= k || !running_;
                    });
                } else if (queue_.waitForQueuedWorkload(end + uint64_t(period) * 500)) {
                    break;
                }
            } else if (newPresent && renderedLastTime_ > 0) {
                waitPresentUntil(*shared_, Timer::current() + uint64_t(period) * 1000, [&] {
                    return shared_->previousBatch().shown + (framePipelined ? 1 : 0) >= renderedLastTime_ ||
                           !running_;
                });
            }
        }

        DisplayFrameParams params;
        params.workload = &w;
        params.configuration = &configuration_;
        params.deltaTime = plan.deltaTime;
        params.displayKey = displayKey;
        params.displayPairIndex = displayPairIndex;
        params.frameIndex = k;
        params.ubershadersOnly = ubershadersOnly.load();
        params.ubershadersVisible = ubershadersVisible.load();
        const bool usesExtraTarget = plan.interpolating && displayKey.has_value() && (k > 0 || multisampled);
        if (usesExtraTarget) {
            const uint32_t j = extraTargetsUsed++;
            {
                std::lock_guard lock(shared_->framebufferMutex);
                params.extraTarget = shared_->displayFrameTargets[j].get();
            }
            params.extraTargetNumber = j + 1;
            if (newPresent) {
                // The present thread may still be showing this target from the previous batch.
                std::unique_lock lock(shared_->presentMutex);
                PresentBatch& previous = shared_->previousBatch();
                if (j < previous.ready && previous.presented <= j) {
                    shared_->presentCondition.wait(lock, [&] { return previous.presented > j || !running_; });
                    planner_.requestSkipNext();
                }
            }
        }

        if (!plan.interpolating) {
            params.weights = plan.weights;
        } else if (paced) {
            params.weights = planner_.pacedWeights(Timer::current(), previousCurrent);
            previousCurrent = params.weights.current;
        } else {
            params.weights = planner_.nextFixedWeights();
        }
        const bool last = paced && params.weights.current >= 1.0f;
        const bool batchInUse = usesExtraTarget;
        const uint64_t workloadId = w.workloadId;

        const uint64_t frameStart = Timer::current();
        bool cut = false;
        if (framePipelined) {
            {
                std::unique_lock lock(completionMutex_);
                if (submittedCount_ != 0) {
                    completionChanged_.wait(lock, [&] { return completedCount_ + 1 >= submittedCount_; });
                }
            }
            RetiredObjects::rotate();
            RenderWorker& worker = *setup_.worker;
            std::swap(worker.commandList, spareCommandList_);
            std::swap(worker.commandFence, spareFence_);
            std::swap(queryPool_, spareQueryPool_);
            if (batchInUse && !paced) {
                cut = k + 1 < frameCount && queue_.workloadQueued();
            }
            completionCallback_ = [this, k, workloadId, batchInUse, cut, batchIndex] {
                if (k == 0) {
                    queue_.markProcessed(workloadId);
                }
                if (batchInUse) {
                    std::lock_guard lock(shared_->presentMutex);
                    PresentBatch& batch = shared_->presentBatches[batchIndex & 1];
                    batch.cut = cut;
                    batch.ready++;
                    shared_->presentCondition.notify_all();
                }
            };
            completionPending_ = true;
            anyPipelined = true;
        } else {
            RetiredObjects::rotate();
            RetiredObjects::rotate();
        }

        renderDisplayFrame(params);
        completionPending_ = false;
        rendered++;

        if (!framePipelined) {
            if (k == 0) {
                queue_.markProcessed(workloadId);
            }
            if (batchInUse) {
                cut = !paced && k + 1 < frameCount && queue_.workloadQueued();
                std::lock_guard lock(shared_->presentMutex);
                PresentBatch& batch = shared_->currentBatch();
                batch.cut = cut;
                batch.ready++;
                shared_->presentCondition.notify_all();
            }
        }
        renderedMicroseconds += int64_t(Timer::deltaMicroseconds(frameStart));
        if (cut) {
            planner_.skipFrames(frameCount - k - 1);
            break;
        }
        if (last) {
            break;
        }
    }
    renderedLastTime_ = plan.displayPaced ? rendered : 0;

    if (anyPipelined) {
        waitForCompletions();
        RetiredObjects::rotate();
        RetiredObjects::rotate();
    }
    {
        std::lock_guard lock(shared_->presentMutex);
        PresentBatch& batch = shared_->presentBatches[batchIndex & 1];
        if (!batch.cut) {
            batch.cut = true;
        }
        shared_->presentCondition.notify_all();
    }
    {
        std::lock_guard lock(shared_->configMutex);
        if (shared_->idleSettingChanged) {
            shared_->idleSettingApplied = true;
            shared_->idleSettingChanged = false;
        }
    }
    queue_.finishWorkload(w.pausedRepeat);
    workloadTimer.end();
    workloadTimer.log();
    workloadTimer.clear();
}

} // namespace Prism
