#pragma once
// Profile keys as both stores write them: the key's bytes in lower-case hexadecimal, and a
// readable name with every byte outside 32..126 as "?". And the text kept aside when part of a
// stored member could not be read.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace vessik::progress {

// 0..15 for 0-9, a-f and A-F; -1 for any other character.
int hex_digit(char c);
// None when the text has an odd length or a character that is not a hexadecimal digit.
std::optional<std::string> decode_key(std::string_view text);
// Lower-case hexadecimal, two digits per byte, high digit first.
std::string encode_key(const std::string& key);
std::string readable_name(const std::string& key);

// Parses a stored member {"profiles": [...]} and hands each profile object to `read_one`; false
// when the value, the list or any profile could not be read whole.
bool read_profile_list(const std::string& text, const std::function<bool(const nlohmann::json&)>& read_one);

// Before the first save over a member that could not be read whole: keeps its text once under
// `unread_member` of document 0 with one line, and forgets it.
void keep_unread_text(std::string& text, const char* member, const char* unread_member);

} // namespace vessik::progress
