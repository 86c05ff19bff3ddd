#include "zarnikui/ui_fonts.hpp"

#include <mutex>

namespace zarnikui {

namespace {
struct PrimaryFont {
    std::mutex mutex;
    std::string file;
    std::string family;
};
PrimaryFont& primary_font() {
    static PrimaryFont instance;
    return instance;
}
} // namespace

void register_primary_font(const std::string& file, const std::string& family) {
    PrimaryFont& font = primary_font();
    std::lock_guard lock(font.mutex);
    font.file = file;
    font.family = family;
}

std::string get_primary_font_file() {
    PrimaryFont& font = primary_font();
    std::lock_guard lock(font.mutex);
    return font.file;
}

std::string get_primary_font_family() {
    PrimaryFont& font = primary_font();
    std::lock_guard lock(font.mutex);
    return font.family;
}

} // namespace zarnikui
