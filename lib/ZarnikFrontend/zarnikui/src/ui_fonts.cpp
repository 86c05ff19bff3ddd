#include "zarnikui/ui_fonts.hpp"

#include <mutex>
#include <stdexcept>

#include "zarnikui/app_folder.hpp"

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

std::unique_ptr<uiengine::FontEngine> load_ui_fonts() {
    auto fonts = std::make_unique<uiengine::FreeTypeFontEngine>();
    // Results are ignored: a face that cannot be loaded does not stop the UI.
    fonts->LoadFontFace(get_asset_path("NotoEmoji-Regular.ttf").string(), true);
    fonts->LoadFontFace(get_asset_path("promptfont/promptfont.ttf").string(), false);
    std::string primary = get_primary_font_file();
    if (primary.empty()) {
        throw std::runtime_error("No primary font was registered with zarnikui::register_primary_font");
    }
    fonts->LoadFontFace(get_asset_path(primary).string(), false);
    if (size_t at = primary.find("-Regular."); at != std::string::npos) {
        std::string bold = primary.substr(0, at) + "-Bold." + primary.substr(at + 9);
        fonts->LoadFontFace(get_asset_path(bold).string(), false);
    }
    return fonts;
}

} // namespace zarnikui
