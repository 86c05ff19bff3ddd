// Button glyphs: the sheet in game memory, the glyph of a binding and the glyph display lists.
#include "vessik/input/button_glyphs.hpp"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "ozarur/game_memory.hpp"
#include "vessik/input/ports.hpp"
#include "zarnik/game_registry.hpp"

namespace vessik::input {

namespace {

constexpr uint32_t display_list_pointer = 0x80125ABC;
constexpr uint32_t batch_buffers = 0x80C80000;
constexpr uint32_t batch_buffer_size = 0x4000;
constexpr uint32_t header_size = 16;
constexpr std::size_t max_sheet_file = 4u << 20;

struct GlyphState {
    bool sheet_tried = false;
    uint32_t count = 0;
    uint32_t buffer_turn = 0;
    GlyphBatch batch;
    bool batch_open = false;
    std::filesystem::path path = "assets/button_glyphs.bin";
};

GlyphState& glyphs() {
    static GlyphState state;
    return state;
}

uint32_t big_endian(const std::vector<uint8_t>& bytes, std::size_t at) {
    return uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 | uint32_t(bytes[at + 2]) << 8 | bytes[at + 3];
}

// Scancodes 39..231 outside the ranges computed below; 141 for any other key.
uint16_t key_glyph(uint32_t s) {
    if (s >= 4 && s <= 29) return uint16_t(s + 62);
    if (s >= 30 && s <= 38) return uint16_t(s + 63);
    if (s >= 58 && s <= 69) return uint16_t(s + 44);
    if (s >= 89 && s <= 97) return uint16_t(s + 43);
    struct Entry {
        uint8_t scancode;
        uint8_t glyph;
    };
    static constexpr Entry table[] = {
        {39, 92},   {40, 55},   {41, 57},   {42, 56},   {43, 53},   {44, 49},   {45, 114},  {46, 115},
        {47, 116},  {48, 117},  {49, 118},  {51, 119},  {52, 120},  {53, 121},  {54, 122},  {55, 123},
        {56, 124},  {57, 54},   {73, 59},   {74, 60},   {75, 62},   {76, 58},   {77, 61},   {78, 63},
        {79, 47},   {80, 46},   {81, 45},   {82, 44},   {84, 128},  {85, 127},  {86, 126},  {87, 125},
        {88, 129},  {98, 131},  {99, 130},  {224, 51},  {228, 51},  {225, 50},  {229, 50},  {226, 52},
        {230, 52},  {227, 64},  {231, 64},
    };
    for (const Entry& e : table) {
        if (e.scancode == s) return e.glyph;
    }
    return 141;
}

struct MenuGlyphKeys {
    uint32_t key;
    uint32_t button;
};
constexpr MenuGlyphKeys menu_glyph_keys[6] = {{44, 0}, {225, 1}, {20, 9}, {8, 10}, {12, 3}, {13, 2}};

} // namespace

void load_glyph_sheet(uint8_t* rdram) {
    GlyphState& g = glyphs();
    if (g.sheet_tried) return;
    g.sheet_tried = true;
    std::vector<uint8_t> bytes = zarnik::read_file_bytes(g.path, max_sheet_file);
    if (bytes.size() < header_size || bytes[0] != 'Q' || bytes[1] != '4' || bytes[2] != 'B' || bytes[3] != 'G' ||
        big_endian(bytes, 8) != 64 || big_endian(bytes, 12) != 56) {
        std::printf("[Controls] Missing or invalid assets/button_glyphs.bin\n");
        std::fflush(stdout);
        return;
    }
    uint32_t n = std::min(big_endian(bytes, 4), max_glyphs);
    if (bytes.size() < header_size + std::size_t(n) * glyph_bytes) {
        std::printf("[Controls] Truncated assets/button_glyphs.bin\n");
        std::fflush(stdout);
        return;
    }
    for (uint32_t i = 0; i < n * glyph_bytes; i++) ozarur::game_byte(rdram, glyph_sheet_address + i) = bytes[header_size + i];
    g.count = n;
}

uint32_t glyph_count() { return glyphs().count; }

GlyphRef glyph_for_binding(BindingKind kind, uint32_t value, bool ps) {
    auto white = [](int index) { return GlyphRef{uint16_t(index), 0xFFFFFFFF}; };
    switch (kind) {
    case BindingKind::button: {
        static constexpr uint32_t xbox_tints[4] = {0x6CC24AFF, 0xF2504BFF, 0x4D8FEBFF, 0xF5C342FF};
        static constexpr uint32_t ps_tints[4] = {0x7CB2E8FF, 0xF2626BFF, 0xE59AD8FF, 0x43C6A5FF};
        if (value <= 3) return {uint16_t(ps ? 10 + value : value), ps ? ps_tints[value] : xbox_tints[value]};
        switch (value) {
        case 4: return white(ps ? 18 : 8);    // back
        case 5: return white(23);             // guide
        case 6: return white(ps ? 19 : 9);    // start
        case 7: return white(21);
        case 8: return white(22);
        case 9: return white(ps ? 14 : 4);
        case 10: return white(ps ? 15 : 5);
        case 11: case 12: case 13: case 14: return white(int(29 + value - 11));
        case 15: return white(24);            // misc
        case 16: case 17: case 18: case 19: return white(int(25 + value - 16));  // paddles
        case 20: return white(20);            // touchpad
        default: return {};
        }
    }
    case BindingKind::axis_positive:
    case BindingKind::axis_negative: {
        bool positive = kind == BindingKind::axis_positive;
        switch (value) {
        case 0: return white(positive ? 39 : 38);
        case 1: return white(positive ? 37 : 36);
        case 2: return white(positive ? 43 : 42);
        case 3: return white(positive ? 41 : 40);
        case 4: return white(ps ? 16 : 6);
        case 5: return white(ps ? 17 : 7);
        default: return {};
        }
    }
    case BindingKind::key:
        return white(key_glyph(value));
    case BindingKind::stick:
        return value <= 2 ? white(value == 2 ? 33 : int(34 + value)) : GlyphRef{};
    default:
        return {};
    }
}

// ---- GlyphBatch ----

void GlyphBatch::open(uint8_t* rdram) {
    GlyphState& g = glyphs();
    rdram_ = rdram;
    started_ = false;
    fill_mode_ = false;
    buffer_start_ = write_ = batch_buffers + g.buffer_turn * batch_buffer_size;
    g.buffer_turn = (g.buffer_turn + 1) % 4;
}

void GlyphBatch::write(uint32_t w0, uint32_t w1) {
    ozarur::game_word(rdram_, write_) = w0;
    ozarur::game_word(rdram_, write_ + 4) = w1;
    write_ += 8;
}

bool GlyphBatch::has_room() const { return write_ + 0x100 <= buffer_start_ + batch_buffer_size; }

void GlyphBatch::textured_combiner() {
    fill_mode_ = false;
    write(0xE7000000, 0);
    write(0xFCFF97FF, 0xFF2DFEFF);
}

void GlyphBatch::start() {
    started_ = true;
    write(0xE7000000, 0);
    write(0xE0525464, 0x10000064);  // the renderer's extended commands on opcode 0x64
    write(0x64000027, 0);           // push render state
    write(0x64000019, 0);
    write(0x6400001B, 0);
    write(0xEF002CF0, 0x00504240);
    textured_combiner();
}

void GlyphBatch::add_glyph(uint16_t index, uint32_t tint, int32_t x, int32_t y, int32_t width, int32_t height) {
    if (index >= glyphs().count || !has_room()) return;
    if (!started_) start();
    if (fill_mode_) textured_combiner();
    write(0xFA000000, tint);
    write(0xFD900000, 0x00C00000 + uint32_t(index) * glyph_bytes);
    write(0xF5900000, 0x07080200);
    write(0xE6000000, 0);
    write(0xF3000000, 0x076FF100);
    write(0xE7000000, 0);
    write(0xF5881000, 0x00080200);
    write(0xF2000000, 0x000FC0DC);
    write(0xE4000000 | uint32_t(x + width) << 14 | uint32_t(y + height) << 2, uint32_t(x) << 14 | uint32_t(y) << 2);
    write(0xE1000000, 0);
    write(0xF1000000, uint32_t(0x10000 / width) << 16 | uint32_t(0xE000 / height));
}

void GlyphBatch::add_fill(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t colour) {
    if (width <= 0 || height <= 0 || !has_room()) return;
    if (!started_) start();
    if (!fill_mode_) {
        fill_mode_ = true;
        write(0xE7000000, 0);
        write(0xFCFFFFFF, 0xFFFDF6FB);
    }
    write(0xFA000000, colour);
    write(0xF6000000 | uint32_t(x + width) << 14 | uint32_t(y + height) << 2,
          uint32_t(std::max(x, 0)) << 14 | uint32_t(std::max(y, 0)) << 2);
}

void GlyphBatch::finish() {
    if (!started_) return;
    write(0xE7000000, 0);
    write(0x6400001C, 0);  // pop render state
    write(0x6400001A, 0);
    write(0x64000028, 0);
    write(0xDF000000, 0);
    uint32_t list = ozarur::game_word(rdram_, display_list_pointer);
    if (list != 0) {
        ozarur::game_word(rdram_, list) = 0xDE000000;
        ozarur::game_word(rdram_, list + 4) = buffer_start_ & 0x1FFFFFFF;
        ozarur::game_word(rdram_, display_list_pointer) = list + 8;
    }
}

// ---- The global batch ----

void begin_glyph_batch(uint8_t* rdram) {
    load_glyph_sheet(rdram);
    glyphs().batch.open(rdram);
    glyphs().batch_open = true;
}

void draw_button_glyph(uint8_t*, int port, int menu_button, int32_t x, int32_t y, int32_t width, int32_t height) {
    GlyphState& g = glyphs();
    if (port < 0 || port > 3 || !g.batch_open || menu_button < 0 || menu_button > 5) return;
    bool keyboard = get_port_controller(port) < 0 && get_keyboard_port() == port;
    const MenuGlyphKeys& keys = menu_glyph_keys[menu_button];
    GlyphRef glyph = keyboard ? glyph_for_binding(BindingKind::key, keys.key, false)
                              : glyph_for_binding(BindingKind::button, keys.button, is_playstation_controller_on_port(port));
    if (glyph.index != no_glyph) g.batch.add_glyph(glyph.index, glyph.tint, x, y, width, height);
}

void draw_glyph_fill(uint8_t*, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t colour) {
    if (glyphs().batch_open) glyphs().batch.add_fill(x, y, width, height, colour);
}

void end_glyph_batch(uint8_t*) {
    GlyphState& g = glyphs();
    if (!g.batch_open) return;
    g.batch.finish();
    g.batch_open = false;
}

void set_glyph_sheet_path_for_tests(const std::filesystem::path& path) { glyphs().path = path; }

void reset_glyphs_for_tests() { glyphs() = GlyphState{}; }

} // namespace vessik::input
