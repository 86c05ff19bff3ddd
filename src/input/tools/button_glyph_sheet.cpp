// Build step: the button glyph sheet "button_glyphs.bin" from the project's SVG drawings.
//
//     button_glyph_sheet DRAWINGS_FOLDER OUTPUT_FILE
//
// Each glyph is one drawing of the folder (a face button, a shoulder, a key...) with its label
// and details filled in, rendered by librsvg at 64 x 56 and stored as IA8 (intensity in the high
// nibble, alpha in the low one). Only the alpha shows in the game (the tint gives the colour),
// so labels are cut out of their shapes. The file: "Q4BG", then count, width and height as
// big-endian words, then the glyphs in index order.
#include <cairo.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int width = 64;
constexpr int height = 56;
constexpr int glyph_count = 142;

struct Glyph {
    const char* drawing = nullptr;  // none: an empty picture
    std::string label;
    std::string extra;  // the drawing's {ARMS} or {ARROW}
};

const char* const arm_up = R"(<rect x="24" y="4" width="16" height="17"/>)";
const char* const arm_down = R"(<rect x="24" y="35" width="16" height="17"/>)";
const char* const arm_left = R"(<rect x="8" y="20" width="17" height="16"/>)";
const char* const arm_right = R"(<rect x="39" y="20" width="17" height="16"/>)";
const char* const arrows[4] = {R"(<path d="M32 5 L25 12 H39 Z"/>)", R"(<path d="M32 51 L25 44 H39 Z"/>)",
                               R"(<path d="M7 28 L14 21 V35 Z"/>)", R"(<path d="M57 28 L50 21 V35 Z"/>)"};

// The sheet's fixed order of glyphs.
std::array<Glyph, glyph_count> glyph_table() {
    std::array<Glyph, glyph_count> g{};
    auto set = [&](int index, const char* drawing, std::string label, std::string extra = {}) {
        g[std::size_t(index)] = {drawing, std::move(label), std::move(extra)};
    };
    const char* face[4] = {"A", "B", "X", "Y"};
    const char* playstation[4] = {"\u2715", "\u25CB", "\u25A1", "\u25B3"};
    for (int i = 0; i < 4; i++) {
        set(i, "round", face[i]);
        set(10 + i, "round", playstation[i]);
    }
    set(4, "shoulder", "LB");
    set(5, "shoulder", "RB");
    set(6, "trigger", "LT");
    set(7, "trigger", "RT");
    set(8, "pill", "BACK");
    set(9, "pill", "START");
    set(14, "shoulder", "L1");
    set(15, "shoulder", "R1");
    set(16, "trigger", "L2");
    set(17, "trigger", "R2");
    set(18, "pill", "SHARE");
    set(19, "pill", "OPT");
    set(20, "pill", "PAD");
    set(21, "round", "L3");
    set(22, "round", "R3");
    set(23, "round", "\u2302");
    set(24, "pill", "MISC");
    for (int i = 0; i < 4; i++) set(25 + i, "pill", "P" + std::to_string(i + 1));
    const char* arms[4] = {arm_up, arm_down, arm_left, arm_right};
    for (int i = 0; i < 4; i++) set(29 + i, "dpad", "", arms[i]);
    set(33, "dpad", "", std::string(arm_up) + arm_down + arm_left + arm_right);
    set(34, "stick", "L");
    set(35, "stick", "R");
    // Left stick up, down, left, right (36..39), then the right stick's (40..43).
    for (int i = 0; i < 4; i++) {
        set(36 + i, "stick", "L", arrows[i]);
        set(40 + i, "stick", "R", arrows[i]);
    }
    const char* arrow_keys[4] = {"\u2191", "\u2193", "\u2190", "\u2192"};
    for (int i = 0; i < 4; i++) set(44 + i, "key", arrow_keys[i]);
    const char* named[16] = {"SPACE", "SHIFT", "CTRL", "ALT", "TAB", "CAPS", "ENTER", "BKSP",
                             "ESC",   "DEL",   "INS",  "HOME", "END", "PGUP", "PGDN", "WIN"};
    for (int i = 0; i < 16; i++) set(49 + i, "key", named[i]);
    for (int i = 0; i < 26; i++) set(66 + i, "key", std::string(1, char('A' + i)));
    for (int i = 0; i < 10; i++) set(92 + i, "key", std::string(1, char('0' + i)));
    for (int i = 0; i < 12; i++) set(102 + i, "key", "F" + std::to_string(i + 1));
    const char* punctuation[11] = {"-", "=", "[", "]", "\\", ";", "'", "`", ",", ".", "/"};
    for (int i = 0; i < 11; i++) set(114 + i, "key", punctuation[i]);
    const char* keypad[5] = {"KP+", "KP-", "KP*", "KP/", "KPEN"};
    for (int i = 0; i < 5; i++) set(125 + i, "key", keypad[i]);
    set(130, "key", "KP.");
    for (int i = 0; i < 10; i++) set(131 + i, "key", "KP" + std::to_string(i));
    set(141, "key", "?");
    return g;
}

std::size_t letters(const std::string& text) {
    std::size_t n = 0;
    for (unsigned char c : text) n += (c & 0xC0) != 0x80;
    return n;
}

std::string escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else out += c;
    }
    return out;
}

void replace_all(std::string& text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// IA8 texels of one drawing, or nothing when librsvg cannot draw it.
bool render(const std::string& svg, std::vector<uint8_t>& texels) {
    GError* error = nullptr;
    RsvgHandle* handle = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &error);
    if (handle == nullptr) {
        std::fprintf(stderr, "button_glyph_sheet: %s\n", error != nullptr ? error->message : "unreadable drawing");
        return false;
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    RsvgRectangle viewport{0, 0, width, height};
    bool ok = rsvg_handle_render_document(handle, cr, &viewport, &error) != FALSE;
    cairo_surface_flush(surface);
    const uint8_t* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height && ok; y++) {
        for (int x = 0; x < width; x++) {
            uint32_t pixel;
            std::memcpy(&pixel, data + y * stride + 4 * x, 4);  // premultiplied, native order
            uint32_t alpha = pixel >> 24;
            uint32_t green = (pixel >> 8) & 0xFF;
            uint32_t intensity = alpha != 0 ? green * 255 / alpha : 0;
            texels[std::size_t(y * width + x)] = uint8_t((intensity >> 4) << 4 | alpha >> 4);
        }
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    g_object_unref(handle);
    if (!ok) std::fprintf(stderr, "button_glyph_sheet: %s\n", error != nullptr ? error->message : "cannot draw");
    return ok;
}

void put_word(std::string& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out += char(value >> shift);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: button_glyph_sheet DRAWINGS_FOLDER OUTPUT_FILE\n");
        return 2;
    }
    std::string folder = argv[1];
    std::map<std::string, std::string> drawings;
    std::string sheet = "Q4BG";
    put_word(sheet, glyph_count);
    put_word(sheet, width);
    put_word(sheet, height);
    std::vector<uint8_t> texels(width * height);
    for (const Glyph& glyph : glyph_table()) {
        std::fill(texels.begin(), texels.end(), 0);
        if (glyph.drawing != nullptr) {
            std::string& drawing = drawings[glyph.drawing];
            if (drawing.empty()) drawing = read_file(folder + "/" + glyph.drawing + ".svg");
            std::string svg = drawing;
            std::size_t n = letters(glyph.label);
            static constexpr int sizes[] = {30, 30, 22, 17, 14, 12};
            bool wide = n > 2;
            replace_all(svg, "{LABEL}", escaped(glyph.label));
            replace_all(svg, "{SIZE}", std::to_string(sizes[std::min<std::size_t>(n, 5)]));
            replace_all(svg, "{X}", wide ? "1" : "6");
            replace_all(svg, "{WIDTH}", wide ? "62" : "52");
            replace_all(svg, "{ARMS}", glyph.extra);
            replace_all(svg, "{ARROW}", glyph.extra);
            if (!render(svg, texels)) return 1;
        }
        sheet.append(texels.begin(), texels.end());
    }
    std::string temporary = std::string(argv[2]) + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(sheet.data(), std::streamsize(sheet.size()));
        if (!out) {
            std::fprintf(stderr, "button_glyph_sheet: cannot write %s\n", temporary.c_str());
            return 1;
        }
    }
    return std::rename(temporary.c_str(), argv[2]) == 0 ? 0 : 1;
}
