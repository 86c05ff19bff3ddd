#pragma once
// A running total of milliseconds with a history ring, for the inspector's timing figures.
#include <chrono>
#include <cstdint>
#include <vector>

namespace Prism {

class ProfilingTimer {
public:
    explicit ProfilingTimer(size_t historyLength) : history_(historyLength, 0.0) {}

    void start() {
        start_ = Clock::now();
        running_ = true;
    }
    void startIfStopped() {
        if (!running_) {
            start();
        }
    }
    // Adds the milliseconds since start to the total and returns the total.
    double end() {
        total_ += std::chrono::duration<double, std::milli>(Clock::now() - start_).count();
        running_ = false;
        return total_;
    }
    void log() {
        history_[index_] = total_;
        index_ = (index_ + 1) % history_.size();
    }
    void clear() { total_ = 0.0; }

    double total() const { return total_; }
    const std::vector<double>& history() const { return history_; }

private:
    using Clock = std::chrono::steady_clock;
    Clock::time_point start_{};
    bool running_ = false;
    double total_ = 0.0;
    std::vector<double> history_;
    size_t index_ = 0;
};

} // namespace Prism
