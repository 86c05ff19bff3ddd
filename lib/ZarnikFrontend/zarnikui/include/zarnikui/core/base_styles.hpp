#pragma once
// The base style sheet under every document of the UI: a generated "body" rule (the theme's
// body typography and the primary font) with fixed rules for box sizing, a few HTML-like tags,
// form controls and scroll bars, followed by the rules of the asset style sheet.
//
// The UI's set-up installs the colour parser (the text uses theme colour names), then calls
// load_base_styles once before it creates the first context; from then on every document the
// engine makes is given the base rules after its own.
#include <filesystem>
#include <memory>
#include <string>

#include "uiengine/style_sheet.hpp"
#include "zarnikui/theme/theme.hpp"

namespace zarnikui {

// Built on the first call from typography preset 7 and the primary font's family, then kept
// unchanged for the rest of the run.
const std::string& get_base_rcss();
// The text for a typography preset and a font family (lengths truncated toward zero).
std::string generate_base_rcss(const theme::Typography& body, const std::string& family);

// Parses the generated text, merges the file's rules after it and registers the plugin that
// gives the result to every new document. A missing, unreadable or oversized file, and rules
// that do not parse, are reported with one line each on standard output; the generated rules
// stand regardless.
void load_base_styles(const std::filesystem::path& path);
// The container documents get (null before load_base_styles).
std::shared_ptr<uiengine::StyleSheetContainer> get_base_style_container();
// Shut-down: documents made afterwards no longer get the base rules.
void unload_base_styles();

} // namespace zarnikui
