// The routine rows of sections 1 and 2. Each group's list is read three times: to define the
// pending stubs and declare the built natives, to check each name against its address, and to
// make the rows.
#include "gamecode/routine_catalog.hpp"

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <vector>

#include "ozarur/platform/process.hpp"

namespace gamecode {

[[noreturn]] void stop_at_pending_routine(const char* name) {
    std::fprintf(stderr, "Routine %s is not built yet\n", name);
    ozarur::platform::quick_exit(1);
}

} // namespace gamecode

// Stubs and declarations.
#define PENDING(symbol, vram, size) \
    extern "C" void symbol(uint8_t*, ozarur::GameContext*) { gamecode::stop_at_pending_routine(#symbol); }
#define BUILT(symbol, vram, size) extern "C" void symbol(uint8_t*, ozarur::GameContext*);
#define BOUND(symbol, vram, size, native) extern "C" void native(uint8_t*, ozarur::GameContext*);
#include "routines/main_a.inc"
#include "routines/main_b.inc"
#include "routines/main_c.inc"
#include "routines/main_d.inc"
#include "routines/front_end.inc"
#undef PENDING
#undef BUILT
#undef BOUND

namespace {

// A native's name ends in "_" and its game address in eight upper-case hexadecimal digits.
constexpr bool named_by_address(std::string_view name, uint32_t vram) {
    if (name.size() < 10 || name[name.size() - 9] != '_') {
        return false;
    }
    for (int i = 0; i < 8; ++i) {
        char digit = "0123456789ABCDEF"[(vram >> (28 - 4 * i)) & 0xF];
        if (name[name.size() - 8 + i] != digit) {
            return false;
        }
    }
    return true;
}

#define PENDING(symbol, vram, size) static_assert(named_by_address(#symbol, vram), #symbol " is not named by its address");
#define BUILT(symbol, vram, size) PENDING(symbol, vram, size)
#define BOUND(symbol, vram, size, native) PENDING(symbol, vram, size)
#include "routines/main_a.inc"
#include "routines/main_b.inc"
#include "routines/main_c.inc"
#include "routines/main_d.inc"
#include "routines/front_end.inc"
#undef PENDING
#undef BUILT
#undef BOUND

#define PENDING(symbol, vram, size) {#symbol, vram, size, symbol, false},
#define BUILT(symbol, vram, size) {#symbol, vram, size, symbol, true},
#define BOUND(symbol, vram, size, native) {#symbol, vram, size, native, true},
const gamecode::CatalogRoutine main_rows[] = {
#include "routines/main_a.inc"
#include "routines/main_b.inc"
#include "routines/main_c.inc"
#include "routines/main_d.inc"
};
const gamecode::CatalogRoutine front_end_rows[] = {
#include "routines/front_end.inc"
};
#undef PENDING
#undef BUILT
#undef BOUND

std::vector<gamecode::CatalogRoutine> in_address_order(std::span<const gamecode::CatalogRoutine> rows) {
    std::vector<gamecode::CatalogRoutine> sorted(rows.begin(), rows.end());
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.vram < b.vram; });
    return sorted;
}

} // namespace

namespace gamecode {

std::span<const CatalogRoutine> main_segment_catalog() {
    static const std::vector<CatalogRoutine> rows = in_address_order(main_rows);
    return rows;
}

std::span<const CatalogRoutine> front_end_catalog() {
    static const std::vector<CatalogRoutine> rows = in_address_order(front_end_rows);
    return rows;
}

const CatalogRoutine* find_catalog_routine(uint32_t vram) {
    for (std::span<const CatalogRoutine> rows : {main_segment_catalog(), front_end_catalog()}) {
        auto it = std::lower_bound(rows.begin(), rows.end(), vram,
                                   [](const CatalogRoutine& r, uint32_t v) { return r.vram < v; });
        if (it != rows.end() && it->vram == vram) {
            return &*it;
        }
    }
    return nullptr;
}

} // namespace gamecode
