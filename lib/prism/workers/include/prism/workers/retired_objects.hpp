#pragma once
// GPU objects that must outlive the frame in which they were replaced. The render targets hand
// them over (any thread); once per frame the workload thread rotates the lists, so an object
// lives until the end of the frame after the one that retired it. One process-wide pair of lists
// behind its own mutex; the renderer empties them before it destroys the device.
#include <memory>

namespace Prism {

class RetiredObjects {
public:
    template <class T>
    static void retire(std::shared_ptr<T> object) {
        retireObject(std::shared_ptr<void>(std::move(object)));
    }
    // Takes the object out of its owner: into the pending list while the workload queue runs
    // pipelined, else freed at once (a serial queue has finished all GPU work that used it).
    template <class T>
    static void release(std::unique_ptr<T>& object) {
        if (object == nullptr) {
            return;
        }
        if (pipelined()) {
            retire(std::shared_ptr<T>(std::move(object)));
        } else {
            object.reset();
        }
    }
    // Set by the workload queue when it starts pipelined, cleared when it stops.
    static void setPipelined(bool pipelined);
    static bool pipelined();
    // Pending becomes previous; what previous held is released (outside the lock).
    static void rotate();
    // Releases both lists.
    static void clear();

private:
    static void retireObject(std::shared_ptr<void> object);
};

} // namespace Prism
