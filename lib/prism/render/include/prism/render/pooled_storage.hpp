#pragma once
// Storage of records reused from frame to frame: a count of live records over a vector that only
// grows. Taking the slot after the last live one doubles the capacity when it is full and adds
// fresh records when the vector is shorter; slots past the count keep what an earlier frame left.
#include <cstdint>
#include <vector>

namespace Prism {

template <typename T>
T& pooledSlot(std::vector<T>& storage, uint32_t index, const T& fresh = T{}) {
    size_t needed = size_t(index) + 1;
    if (needed > storage.capacity()) {
        storage.reserve(needed * 2);
    }
    if (needed > storage.size()) {
        storage.resize(needed, fresh);
    }
    return storage[index];
}

} // namespace Prism
