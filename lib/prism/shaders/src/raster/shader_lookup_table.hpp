#pragma once
// The raster shader cache's index for the frame recorder's lookups, read without a lock: an
// open-addressing table of (description hash, shader) that the compile workers write under the
// shader-map lock. A key is published after its shader (release), and read before it (acquire).
// A table half full is replaced by one twice as large; replaced tables stay allocated until
// clear(), which runs only while no frame is recorded (as the cache's clearShaders does).
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace Prism {

class RasterShader;

class ShaderLookupTable {
public:
    ShaderLookupTable() { clear(); }

    RasterShader* find(uint64_t key) const {
        if (key == 0) {
            return zeroKey.load(std::memory_order_acquire);
        }
        const Table* table = current.load(std::memory_order_acquire);
        for (uint64_t i = key & table->mask;; i = (i + 1) & table->mask) {
            const uint64_t stored = table->keys[i].load(std::memory_order_acquire);
            if (stored == key) return table->values[i].load(std::memory_order_acquire);
            if (stored == 0) return nullptr;
        }
    }

    // Writers hold one lock of their own.
    void insert(uint64_t key, RasterShader* shader) {
        if (key == 0) {
            zeroKey.store(shader, std::memory_order_release);
            return;
        }
        Table* table = current.load(std::memory_order_relaxed);
        if ((table->count + 1) * 2 > table->mask + 1) {
            table = grow(*table);
        }
        place(*table, key, shader);
    }

    void clear() {
        tables.clear();
        tables.push_back(std::make_unique<Table>(1024));
        current.store(tables.back().get(), std::memory_order_release);
        zeroKey.store(nullptr, std::memory_order_release);
    }

private:
    struct Table {
        explicit Table(uint64_t size)
            : mask(size - 1), keys(new std::atomic<uint64_t>[size]), values(new std::atomic<RasterShader*>[size]) {
            for (uint64_t i = 0; i < size; i++) {
                keys[i].store(0, std::memory_order_relaxed);
                values[i].store(nullptr, std::memory_order_relaxed);
            }
        }
        const uint64_t mask;
        std::unique_ptr<std::atomic<uint64_t>[]> keys;
        std::unique_ptr<std::atomic<RasterShader*>[]> values;
        uint64_t count = 0;
    };

    static void place(Table& table, uint64_t key, RasterShader* shader) {
        for (uint64_t i = key & table.mask;; i = (i + 1) & table.mask) {
            const uint64_t stored = table.keys[i].load(std::memory_order_relaxed);
            if (stored == key || stored == 0) {
                table.values[i].store(shader, std::memory_order_release);
                if (stored == 0) {
                    table.keys[i].store(key, std::memory_order_release);
                    table.count++;
                }
                return;
            }
        }
    }

    Table* grow(const Table& old) {
        tables.push_back(std::make_unique<Table>((old.mask + 1) * 2));
        Table* table = tables.back().get();
        for (uint64_t i = 0; i <= old.mask; i++) {
            const uint64_t key = old.keys[i].load(std::memory_order_relaxed);
            if (key != 0) place(*table, key, old.values[i].load(std::memory_order_relaxed));
        }
        current.store(table, std::memory_order_release);
        return table;
    }

    std::atomic<Table*> current{nullptr};
    std::atomic<RasterShader*> zeroKey{nullptr};
    std::vector<std::unique_ptr<Table>> tables;
};

} // namespace Prism
