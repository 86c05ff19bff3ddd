#pragma once
// The table behind both levels of UI handles (the contexts, and each context's styles and
// elements): 32-bit keys that stay valid while their entry lives and go stale once it is
// erased, values at fixed addresses, and freed slots reused only after a long delay.
//
// Key bits: 0-11 slot within a page, 12-19 page, 20-29 generation; bits 30-31 are never set
// by the table and ignored by lookups (a resource handle marks elements with bit 30).
//
// The table takes no lock; its owner serialises every call. Values never move, so pointers
// to them stay valid until their slot is erased or the table is cleared.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace zarnikui {

namespace slot_key {
inline constexpr uint32_t slots_per_page = 4096;
inline constexpr uint32_t max_pages = 256;
inline constexpr uint32_t index_mask = 0x000FFFFF;
inline constexpr uint32_t generation_shift = 20;
inline constexpr uint32_t generation_mask = 0x3FF;
// A slot erased at this generation is retired: its next key would need generation 1024,
// which a key cannot carry.
inline constexpr uint32_t last_generation = 1023;
// Erased slots wait until more than this many others wait with them.
inline constexpr std::size_t reuse_delay = 64;

constexpr uint32_t index(uint32_t key) { return key & index_mask; }
constexpr uint32_t generation(uint32_t key) { return (key >> generation_shift) & generation_mask; }
constexpr uint32_t make(uint32_t index, uint32_t generation) {
    return index | ((generation & generation_mask) << generation_shift);
}
} // namespace slot_key

template <typename T>
class SlotTable {
public:
    SlotTable() = default;
    SlotTable(const SlotTable&) = delete;
    SlotTable& operator=(const SlotTable&) = delete;
    ~SlotTable() { clear(); }

    // Constructs a value in a new slot and returns its key. Throws std::length_error when all
    // 256 pages are in use and no erased slot may be reused yet.
    template <typename... Args>
    uint32_t insert(Args&&... args) {
        if (free_keys_.size() > slot_key::reuse_delay) {
            uint32_t key = free_keys_.front();
            Page& page = *pages_[slot_key::index(key) / slot_key::slots_per_page];
            uint32_t slot = slot_key::index(key) % slot_key::slots_per_page;
            new (page.value(slot)) T(std::forward<Args>(args)...);
            free_keys_.pop_front();
            page.states[slot].free = false;
            ++count_;
            return key;
        }
        if (pages_.empty() || pages_.back()->used == slot_key::slots_per_page) {
            if (pages_.size() == slot_key::max_pages) {
                throw std::length_error("UI slot table is full");
            }
            pages_.push_back(std::unique_ptr<Page>(new Page));
        }
        Page& page = *pages_.back();
        uint32_t slot = page.used;
        uint32_t index = uint32_t(pages_.size() - 1) * slot_key::slots_per_page + slot;
        new (page.value(slot)) T(std::forward<Args>(args)...);
        page.states[slot] = {1, false};
        ++page.used;
        if (index > max_index_) {
            max_index_ = index;
        }
        ++count_;
        return slot_key::make(index, 1);
    }

    // The value of a live key, or null. An erased slot resolves for no key, not even the one
    // waiting to be handed out for it: its value is gone.
    T* lookup(uint32_t key) {
        uint32_t index = slot_key::index(key);
        if (index > max_index_) {
            return nullptr;
        }
        uint32_t page_number = index / slot_key::slots_per_page;
        if (page_number >= pages_.size() || !pages_[page_number]) {
            return nullptr;
        }
        Page& page = *pages_[page_number];
        uint32_t slot = index % slot_key::slots_per_page;
        if (slot >= page.used || page.states[slot].free || page.states[slot].generation != slot_key::generation(key)) {
            return nullptr;
        }
        return page.value(slot);
    }
    const T* lookup(uint32_t key) const { return const_cast<SlotTable*>(this)->lookup(key); }

    // Moves the value of a live key out and erases its slot; nothing for a stale key.
    std::optional<T> take_and_erase(uint32_t key) {
        T* value = lookup(key);
        if (value == nullptr) {
            return std::nullopt;
        }
        std::optional<T> taken(std::move(*value));
        value->~T();
        uint32_t index = slot_key::index(key);
        SlotState& state = pages_[index / slot_key::slots_per_page]->states[index % slot_key::slots_per_page];
        // The generation test also holds for a slot that lookup found, so every live key
        // erases once; a second erase of the same key finds a newer generation.
        uint32_t old_generation = state.generation;
        ++state.generation;
        state.free = true;
        --count_;
        if (old_generation < slot_key::last_generation) {
            free_keys_.push_back(slot_key::make(index, old_generation + 1));
        }
        return taken;
    }

    // Visits live entries in ascending index order: fn(value, key).
    template <typename Fn>
    void for_each(Fn&& fn) {
        if (count_ == 0) {
            return;
        }
        for (uint32_t index = 0; index <= max_index_; ++index) {
            uint32_t page_number = index / slot_key::slots_per_page;
            if (page_number >= pages_.size()) {
                break;
            }
            Page& page = *pages_[page_number];
            uint32_t slot = index % slot_key::slots_per_page;
            if (slot >= page.used || page.states[slot].free) {
                continue;
            }
            fn(*page.value(slot), slot_key::make(index, page.states[slot].generation));
        }
    }

    // Destroys every live value in index order and returns to the empty table.
    void clear() {
        for (auto& page : pages_) {
            for (uint32_t slot = 0; slot < page->used; ++slot) {
                if (!page->states[slot].free) {
                    page->value(slot)->~T();
                }
            }
        }
        pages_.clear();
        free_keys_.clear();
        count_ = 0;
        max_index_ = 0;
    }

    int32_t size() const { return count_; }

private:
    struct SlotState {
        uint16_t generation;
        bool free;
    };
    // Values are constructed in place only when a slot is handed out; a fresh page touches
    // none of its storage.
    struct Page {
        alignas(T) unsigned char storage[slot_key::slots_per_page * sizeof(T)];
        SlotState states[slot_key::slots_per_page];
        uint32_t used = 0;
        T* value(uint32_t slot) { return std::launder(reinterpret_cast<T*>(storage + std::size_t(slot) * sizeof(T))); }
    };

    std::vector<std::unique_ptr<Page>> pages_;
    std::deque<uint32_t> free_keys_;
    int32_t count_ = 0;
    uint32_t max_index_ = 0;
};

} // namespace zarnikui
