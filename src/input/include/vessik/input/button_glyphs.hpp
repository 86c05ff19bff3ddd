#pragma once
// Button glyphs: pictures of keys and controller buttons from "assets/button_glyphs.bin",
// copied into game memory and drawn as sprites by short display lists that are linked into the
// list the game is building. Everything runs on the game's thread inside natives; no lock.
#include <cstdint>
#include <filesystem>

#include "vessik/input/bindings.hpp"

namespace vessik::input {

inline constexpr uint32_t glyph_sheet_address = 0x80C00000;
inline constexpr uint32_t glyph_bytes = 64 * 56;
inline constexpr uint32_t max_glyphs = 142;
inline constexpr uint16_t no_glyph = 0xFFFF;

struct GlyphRef {
    uint16_t index = no_glyph;
    uint32_t tint = 0xFFFFFFFF;  // RGBA, red in the top byte
};

// Once per run; "[Controls] Missing or invalid ..." or "... Truncated ..." when it cannot.
void load_glyph_sheet(uint8_t* rdram);
uint32_t glyph_count();
GlyphRef glyph_for_binding(BindingKind kind, uint32_t value, bool playstation_style);

// A display list of glyph sprites and filled rectangles in one of four buffers.
class GlyphBatch {
public:
    // Takes the next buffer in turn.
    void open(uint8_t* rdram);
    void start();
    void add_glyph(uint16_t index, uint32_t tint, int32_t x, int32_t y, int32_t width, int32_t height);
    void add_fill(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t colour);
    // Closes the list and links it into the game's display list (when it started).
    void finish();
    bool started() const { return started_; }
    uint32_t buffer_start() const { return buffer_start_; }
    uint32_t write_position() const { return write_; }

private:
    void write(uint32_t w0, uint32_t w1);
    bool has_room() const;
    void textured_combiner();

    uint8_t* rdram_ = nullptr;
    uint32_t buffer_start_ = 0;
    uint32_t write_ = 0;
    bool started_ = false;
    bool fill_mode_ = false;
};

// The global batch for screens that show menu-button glyphs for a player port.
void begin_glyph_batch(uint8_t* rdram);
void draw_button_glyph(uint8_t* rdram, int port, int menu_button, int32_t x, int32_t y, int32_t width, int32_t height);
void draw_glyph_fill(uint8_t* rdram, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t colour);
void end_glyph_batch(uint8_t* rdram);

// Where the sheet is read from (tests), and a fresh start with no sheet tried.
void set_glyph_sheet_path_for_tests(const std::filesystem::path& path);
void reset_glyphs_for_tests();

} // namespace vessik::input
