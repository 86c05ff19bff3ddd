// The base style sheet: its generated text, the container made from it and the asset sheet,
// and the plugin that puts it under every document.
#include "zarnikui/core/base_styles.hpp"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <optional>
#include <system_error>

#include "uiengine/document.hpp"
#include "uiengine/factory.hpp"
#include "zarnikui/theme/theme.hpp"
#include "zarnikui/ui_fonts.hpp"

namespace zarnikui {

namespace {

// The rules after the "body" rule, exactly as every document gets them.
constexpr char fixed_rules[] = R"(
*, *:before, *:after {
  box-sizing: border-box;
}

div, p, h1 { display: block; }

em { font-style: italic; }
strong { font-weight: bold; }
select { text-align: left; }

p { text-align: left; }

input.text,
input.password,
select,
textarea {
  height: auto;
}

input.radio {
  flex: 0;
  width: 0dp;
  nav-up: auto;
  nav-right: auto;
  nav-down: auto;
  nav-left: auto;
  tab-index: auto;
  focus: auto;
}

input.checkbox {
  width: 20dp;
  height: 20dp;
  nav-up: auto;
  nav-right: auto;
  nav-down: auto;
  nav-left: auto;
  tab-index: auto;
  focus: auto;
}

scrollbarvertical, scrollbarhorizontal {
  margin: 0;
  border: 0;
}
scrollbarvertical slidertrack, scrollbarhorizontal slidertrack {
  background: PrimaryL;
  opacity: 0.05;
}
scrollbarvertical sliderbar, scrollbarhorizontal sliderbar {
  border-radius: 5dp;
  background: PrimaryL;
  opacity: 0.1;
}
scrollbarvertical sliderbar:hover:not(:active), scrollbarhorizontal sliderbar:hover:not(:active) {
  opacity: 0.2;
}
scrollbarvertical sliderbar:active, scrollbarhorizontal sliderbar:active {
  opacity: 0.3;
}
scrollbarvertical sliderarrowdec, scrollbarvertical sliderarrowinc, scrollbarhorizontal sliderarrowdec, scrollbarhorizontal sliderarrowinc {
  width: 0;
  height: 0;
}

scrollbarvertical {
  width: 12dp;
}
scrollbarvertical slidertrack {
  width: 12dp;
}
scrollbarvertical sliderbar {
  width: 12dp;
}

scrollbarhorizontal {
  height: 12dp;
}
scrollbarhorizontal slidertrack {
  height: 12dp;
}
scrollbarhorizontal sliderbar {
  height: 12dp;
}
)";
static_assert(sizeof(fixed_rules) - 1 == 1523);

// The asset sheet is the program's own file, but the user can replace it: a bound keeps a
// wrong file from taking the memory.
constexpr std::uintmax_t max_sheet_bytes = 4 << 20;

std::string truncated(float value) { return std::to_string(int64_t(std::trunc(value))); }

} // namespace

std::string generate_base_rcss(const theme::Typography& t, const std::string& family) {
    std::string text = "body {\n  width: 100%;\n  height: 100%;\n  color: Text;\n  font-size: ";
    text += truncated(t.font_size);
    text += "dp;\n  letter-spacing: ";
    text += truncated(t.letter_spacing);
    text += "dp;\n  line-height: ";
    text += truncated(t.line_height);
    text += "dp;\n  font-style: ";
    text += t.font_style != 0 ? "italic" : "normal";
    text += ";\n  font-weight: ";
    text += std::to_string(t.font_weight);
    text += ";\n  font-family: \"";
    text += family;
    text += "\";\n}\n\n";
    text += fixed_rules;
    return text;
}

namespace {

// Every document gets the base rules after its own (or a copy of them when it has none);
// the base container itself is never changed by a document.
class InitializeBaseRcssPlugin : public uiengine::Plugin {
public:
    void OnDocumentLoad(uiengine::ElementDocument* document) override {
        std::shared_ptr<uiengine::StyleSheetContainer> base = get_base_style_container();
        if (!base) {
            return;
        }
        if (const auto& own = document->GetStyleSheetContainer()) {
            document->SetStyleSheetContainer(own->CombineStyleSheetContainer(*base));
        } else {
            document->SetStyleSheetContainer(base->CombineStyleSheetContainer(uiengine::StyleSheetContainer()));
        }
    }
};

struct BaseStyles {
    std::mutex mutex;
    std::shared_ptr<uiengine::StyleSheetContainer> container;
    InitializeBaseRcssPlugin plugin;
};

BaseStyles& base_styles() {
    static BaseStyles& instance = *new BaseStyles;  // registered with the engine until the end
    return instance;
}

void report_errors(const uiengine::StyleSheetContainer& sheet) {
    for (const std::string& error : sheet.errors()) {
        std::printf("[zarnikui] %s: %s\n", sheet.source().c_str(), error.c_str());
    }
}

// The whole file as text, or nothing with one line naming the cause.
std::optional<std::string> read_sheet(const std::filesystem::path& path) {
    std::error_code ec;
    std::filesystem::file_status status = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::is_regular_file(status)) {
        std::printf("[zarnikui] The style sheet \"%s\" is missing or not a file; only the built-in styles apply\n",
                    path.string().c_str());
        return std::nullopt;
    }
    std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec || size > max_sheet_bytes) {
        std::printf("[zarnikui] The style sheet \"%s\" is unreadable; only the built-in styles apply\n",
                    path.string().c_str());
        return std::nullopt;
    }
    std::ifstream file(path, std::ios::binary);
    std::string text(size, '\0');
    if (!file.read(text.data(), std::streamsize(size))) {
        std::printf("[zarnikui] The style sheet \"%s\" is unreadable; only the built-in styles apply\n",
                    path.string().c_str());
        return std::nullopt;
    }
    return text;
}

} // namespace

const std::string& get_base_rcss() {
    // Built on the thread that sets the UI up, before any other can ask.
    static const std::string text = generate_base_rcss(*theme::get_typography(7), get_primary_font_family());
    return text;
}

void load_base_styles(const std::filesystem::path& path) {
    auto base = uiengine::Factory::InstanceStyleSheetString(get_base_rcss(), "zarnikui base styles");
    report_errors(*base);
    if (std::optional<std::string> text = read_sheet(path)) {
        auto file_sheet = uiengine::Factory::InstanceStyleSheetString(*text, path.string());
        report_errors(*file_sheet);
        base->MergeStyleSheetContainer(*file_sheet);
    }
    std::fflush(stdout);
    BaseStyles& styles = base_styles();
    {
        std::lock_guard lock(styles.mutex);
        styles.container = std::move(base);
    }
    uiengine::RegisterPlugin(&styles.plugin);
}

std::shared_ptr<uiengine::StyleSheetContainer> get_base_style_container() {
    BaseStyles& styles = base_styles();
    std::lock_guard lock(styles.mutex);
    return styles.container;
}

void unload_base_styles() {
    BaseStyles& styles = base_styles();
    uiengine::UnregisterPlugin(&styles.plugin);
    std::lock_guard lock(styles.mutex);
    styles.container.reset();
}

} // namespace zarnikui
