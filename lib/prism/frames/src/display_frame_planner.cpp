#include "prism/frames/display_frame_planner.hpp"

#include <algorithm>
#include <cstdlib>

namespace Prism {

DisplayFramePlan DisplayFramePlanner::plan(const Request& r) {
    DisplayFramePlan p;
    const uint32_t R = r.gameRate, T = r.targetRate;
    gameRate_ = R;
    targetRate_ = T;
    if (T == 0 || R == 0 || r.pausedRepeat || T <= R || !r.displayChosen) {
        p.deltaTime = R == 0 ? 1.0f / 30.0f : 1.0f / float(R);
        if (r.pausedRepeat) {
            p.weights = {r.pausedWeight, 1.0f - r.pausedWeight};
        }
        targetAccum_ = gameAccum_ = 0;
        lastGameRate_ = R;
        lastTargetRate_ = T;
        displayPaced_ = false;
        return p;
    }

    p.interpolating = true;
    p.deltaTime = 1.0f / float(T);
    if (R != lastGameRate_ || T != lastTargetRate_) {
        targetAccum_ = gameAccum_ = 0;
        lastGameRate_ = R;
        lastTargetRate_ = T;
    }
    periodMicroseconds_ = 1000000 / R;
    if (!r.targetRateIsDisplay) {
        targetAccum_ += T;
        p.count = uint32_t((targetAccum_ - gameAccum_) / R);
        displayPaced_ = false;
        if (p.count >= 2 && skipNext_) {
            gameAccum_ += R;
            p.count -= 1;
            skipNext_ = false;
        }
        return p;
    }

    // The reference follows the expected cadence while submissions keep near it, nudged an eighth
    // of the way towards each actual submission; a jump of more than a period restarts it.
    uint64_t reference = r.submitTime;
    if (displayPaced_ && pacedRate_ == R) {
        const uint64_t expected = pacedReference_ + periodMicroseconds_ * 1000;
        const int64_t d = (int64_t(r.submitTime) - int64_t(expected)) / 1000;
        if (uint64_t(std::llabs(d)) <= periodMicroseconds_) {
            reference = uint64_t(int64_t(expected) + d / 8 * 1000);
        }
    }
    p.count = (R + T - 1) / R + 1;
    p.displayPaced = true;
    displayPaced_ = true;
    pacedRate_ = R;
    pacedReference_ = reference;
    lastGameRate_ = 0;
    return p;
}

FrameWeights DisplayFramePlanner::nextFixedWeights() {
    const double g = double(gameAccum_), a = double(targetAccum_), R = gameRate_, T = targetRate_;
    FrameWeights w;
    w.current = float(std::clamp((g + R - a + T) / T, 0.0, 1.0));
    w.previous = float(std::clamp((g - a + T) / T, 0.0, 1.0));
    gameAccum_ += gameRate_;
    return w;
}

FrameWeights DisplayFramePlanner::pacedWeights(uint64_t now, float previousCurrent) {
    const uint64_t shortest = 1000000 / std::max(targetRate_, 1u);
    const int64_t measured = lastFrameTime_ == 0 ? 0 : (int64_t(now) - int64_t(lastFrameTime_)) / 1000;
    if (frameInterval_ == 0 || measured <= 0 || uint64_t(measured) > 2 * periodMicroseconds_) {
        frameInterval_ = std::max(frameInterval_, shortest);
    } else {
        frameInterval_ = uint64_t(int64_t(frameInterval_) + (measured - int64_t(frameInterval_)) / 4);
        frameInterval_ = std::clamp(frameInterval_, shortest, std::max(shortest, periodMicroseconds_));
    }
    lastFrameTime_ = now;
    const double since = (double(int64_t(now) - int64_t(pacedReference_)) / 1000.0);
    FrameWeights w;
    w.current = float(std::clamp(since / double(periodMicroseconds_), 0.0, 1.0));
    w.previous = previousCurrent;
    return w;
}

} // namespace Prism
