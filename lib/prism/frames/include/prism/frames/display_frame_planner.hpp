#pragma once
// How many display frames one game frame becomes, and the interpolation weights of each. With no
// target rate above the game's, a game frame is one display frame. At a fixed target rate two
// accumulators of rates share the display frames out (60 on 20 gives three a game frame). Paced
// by the display, a game frame is drawn until the next one is due, each frame weighted by the
// time it shows.
//
// Owned by the workload thread; carried from one workload to the next.
#include <cstdint>

namespace Prism {

struct FrameWeights {
    float current = 1.0f;
    float previous = 0.0f;
};

struct DisplayFramePlan {
    uint32_t count = 1;
    float deltaTime = 1.0f / 30.0f;
    bool interpolating = false;
    bool displayPaced = false;
    FrameWeights weights; // of the single frame when not interpolating
};

class DisplayFramePlanner {
public:
    struct Request {
        uint32_t gameRate = 0;
        uint32_t targetRate = 0;
        bool targetRateIsDisplay = false;
        bool pausedRepeat = false;
        float pausedWeight = 1.0f; // the inspector's weight of a paused repeat
        bool displayChosen = false; // a drawn framebuffer is the one shown
        uint64_t submitTime = 0;    // nanoseconds of the steady clock
    };

    DisplayFramePlan plan(const Request& request);

    // Fixed rate: the weights of the next display frame; the game accumulator moves on by one
    // game rate.
    FrameWeights nextFixedWeights();
    // Fixed rate: a display frame left out (or, for a cut, `frames` of them).
    void skipFrames(uint32_t frames) { gameAccum_ += uint64_t(frames) * gameRate_; }
    // A display target was still in the present thread's hands: the next fixed-rate game frame
    // renders one display frame fewer.
    void requestSkipNext() { skipNext_ = true; }

    // Display-paced: the weights of a frame drawn at `now` (nanoseconds), the current weight of
    // the frame before given; the frame interval follows the measured spacing of frames.
    FrameWeights pacedWeights(uint64_t now, float previousCurrent);
    // Display-paced: when the game frame's time is over (nanoseconds).
    uint64_t pacedEnd() const { return pacedReference_ + uint64_t(periodMicroseconds_) * 1000; }
    uint64_t periodMicroseconds() const { return periodMicroseconds_; }
    uint64_t frameIntervalMicroseconds() const { return frameInterval_; }
    uint64_t lastFrameTime() const { return lastFrameTime_; }

private:
    uint32_t gameRate_ = 0;
    uint32_t targetRate_ = 0;
    uint64_t targetAccum_ = 0;
    uint64_t gameAccum_ = 0;
    uint32_t lastGameRate_ = 0;
    uint32_t lastTargetRate_ = 0;
    bool displayPaced_ = false;
    uint32_t pacedRate_ = 0;
    uint64_t pacedReference_ = 0;
    uint64_t periodMicroseconds_ = 0;
    uint64_t frameInterval_ = 0; // microseconds, 0 while unset
    uint64_t lastFrameTime_ = 0;
    bool skipNext_ = false;
};

} // namespace Prism
