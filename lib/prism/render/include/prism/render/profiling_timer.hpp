#pragma once
// Intervals in milliseconds with a history ring, for the inspector's graphs. Written by their
// owner thread and read by the inspector without a lock: a torn read shows a wrong value in a
// graph and nothing else. Every renderer timer keeps 120 entries.
#include <cstdint>
#include <numeric>
#include <vector>

#include "prism/render/fixed_point.hpp"

namespace Prism {

// A fixed number of values, the next slot to write wrapping to the first.
class Ring {
public:
    explicit Ring(size_t size) : history_(size, 0.0) {}

    void push(double value) {
        history_[historyIndex_] = value;
        advance();
    }
    uint32_t index() const { return historyIndex_; }
    size_t size() const { return history_.size(); }
    const double* data() const { return history_.data(); }
    const std::vector<double>& history() const { return history_; }
    double average() const { return std::accumulate(history_.begin(), history_.end(), 0.0) / double(history_.size()); }

protected:
    void advance() {
        historyIndex_++;
        if (historyIndex_ == history_.size()) {
            historyIndex_ = 0;
        }
    }

    std::vector<double> history_;
    uint32_t historyIndex_ = 0;
};

// Milliseconds accumulated between start and end (logged per frame), or between successive laps.
class ProfilingTimer : public Ring {
public:
    explicit ProfilingTimer(size_t historyLength) : Ring(historyLength) {}

    void clear() { total_ = 0.0; }
    void start() { startTime_ = Timer::current(); }
    void startIfStopped() {
        if (!running()) start();
    }
    // Adds the time since start to the total and stops; returns the total. A stopped timer adds
    // nothing (its start is no time point).
    double end() {
        if (running()) {
            total_ += elapsedMilliseconds();
            startTime_ = 0;
        }
        return total_;
    }
    void log() { push(total_); }
    // Logs the time since the previous lap (about 0 for the first lap of a stopped timer) and
    // goes on running from now: the interval between successive calls.
    void lap() {
        if (!running()) {
            total_ = 0.0;
            startTime_ = Timer::current();
        }
        push(total_ + elapsedMilliseconds());
        total_ = 0.0;
        startTime_ = Timer::current();
    }

    double total() const { return total_; }
    bool running() const { return startTime_ != 0; }

private:
    double elapsedMilliseconds() const { return double(Timer::deltaMicroseconds(startTime_)) / 1000.0; }

    double total_ = 0.0;
    uint64_t startTime_ = 0;  // nanoseconds of the steady clock; 0 when stopped
};

} // namespace Prism
