#pragma once
// "controls.json": the menu-input profiles, read once at start-up into the profile store, with
// a ".bak" fallback; the program never writes it.
//
// The current layout has "version", "profiles" (key, name, device, custom flag, mappings) and
// "controllers" (a controller model's identity and the key of its profile). An older layout
// holds only the single-player mappings, under "keyboard" and "controller". A mappings object
// has one member per game input key, each an array of up to two bindings
// {"input_type", "input_id"}; a missing input takes the device's defaults.
//
// Bad input never stops the load: an entry of the wrong JSON kind (a profile, binding or
// controller entry) is skipped with one "[Input]" line naming the file and the entry, and the
// rest loads; what cannot be read keeps the defaults.
//
// Main thread, at start-up, before the UI reads the store.
#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "zarnikinput/game_input.hpp"

namespace zarnik::input {

// Fills the store from the file: the single-player profiles first ("keyboard_sp" and
// "controller_sp", also player slot 0's), then the file's. Without a readable file (or backup)
// both single-player profiles get the defaults. True when a document was read to its end.
bool load_input_profiles(const std::filesystem::path& path);
// The same with the document's text in hand (`source` names it in messages); an unparsable
// text counts as no file.
bool load_input_profiles_text(std::string_view text, const std::string& source);

// Reads the member of a JSON object as a mappings object into the profile; false when the
// value is not an object or has no such member.
bool read_profile_mappings(const nlohmann::json& value, int32_t profile, InputDevice device, const std::string& member,
                           const std::string& source);

// One JSON value from the start of the text; what follows it is not examined, and comments
// are not accepted.
bool parse_json_value(std::string_view text, nlohmann::json& out);
// The file, or its ".bak" when the file cannot be read (a regular file only, within a bound)
// or does not parse. Prints one line when the file itself cannot be used.
bool read_json_file(const std::filesystem::path& path, nlohmann::json& out);

} // namespace zarnik::input
