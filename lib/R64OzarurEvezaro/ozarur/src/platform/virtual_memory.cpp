#include "ozarur/platform/virtual_memory.hpp"

#include <sys/mman.h>

namespace ozarur::platform {

namespace {
int to_prot(Protection protection) {
    switch (protection) {
    case Protection::none: return PROT_NONE;
    case Protection::read_write: return PROT_READ | PROT_WRITE;
    case Protection::read_execute: return PROT_READ | PROT_EXEC;
    case Protection::read_write_execute: return PROT_READ | PROT_WRITE | PROT_EXEC;
    }
    return PROT_NONE;
}
} // namespace

void* reserve_memory(std::size_t size) {
    // MAP_NORESERVE: the untouched pages cost nothing, as a reservation should.
    void* p = mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    return p == MAP_FAILED ? nullptr : p;
}

bool protect_memory(void* address, std::size_t size, Protection protection) {
    return mprotect(address, size, to_prot(protection)) == 0;
}

bool release_memory(void* address, std::size_t size) { return munmap(address, size) == 0; }

bool decommit_memory(void* address, std::size_t size) { return madvise(address, size, MADV_DONTNEED) == 0; }

} // namespace ozarur::platform
