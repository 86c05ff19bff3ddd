#include "profile_keys.hpp"

#include <cstdio>

#include "vessik/data_store.hpp"

namespace vessik::progress {

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<std::string> decode_key(std::string_view text) {
    if (text.size() % 2 != 0) return std::nullopt;
    std::string key;
    for (size_t i = 0; i < text.size(); i += 2) {
        int high = hex_digit(text[i]);
        int low = hex_digit(text[i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        key.push_back(char(high * 16 + low));
    }
    return key;
}

std::string encode_key(const std::string& key) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    for (unsigned char c : key) {
        text.push_back(digits[c >> 4]);
        text.push_back(digits[c & 15]);
    }
    return text;
}

std::string readable_name(const std::string& key) {
    std::string name = key;
    for (char& c : name) {
        if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126) c = '?';
    }
    return name;
}

bool read_profile_list(const std::string& text, const std::function<bool(const nlohmann::json&)>& read_one) {
    nlohmann::json value = nlohmann::json::parse(text, nullptr, false);
    if (!value.is_object()) return false;
    auto profiles = value.find("profiles");
    if (profiles == value.end()) return true;
    if (!profiles->is_array()) return false;
    bool complete = true;
    for (const nlohmann::json& element : *profiles) complete = (element.is_object() && read_one(element)) && complete;
    return complete;
}

void keep_unread_text(std::string& text, const char* member, const char* unread_member) {
    if (text.empty()) return;
    std::fprintf(stderr, "[Progress] Part of the saved \"%s\" couldn't be read; kept as \"%s\"\n", member, unread_member);
    data_store_set(data_store_game, unread_member, text);
    text.clear();
}

} // namespace vessik::progress
