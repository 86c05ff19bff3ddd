#include "vessik/data_store.hpp"

#include <cstdio>

#include "ozarur/platform/file_read.hpp"
#include "vessik/data_folder.hpp"
#include "vessik/data_store_writer.hpp"
#include "zarnik/game_registry.hpp"

namespace vessik {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

struct DataStore {
    std::mutex mutex;
    json documents[2] = {json::object(), json::object()};
    bool loaded[2] = {false, false};
    // Last member: destroyed first, so it writes what is pending while the rest still exists.
    DataStoreWriter writer;
};

DataStore& store() {
    static DataStore instance;
    return instance;
}

bool valid_document(int document) { return document == data_store_game || document == data_store_players; }

std::string serialise(const json& value, int indent) {
    return value.dump(indent, ' ', false, json::error_handler_t::replace);
}

bool is_valid_utf8(const std::string& text) {
    try {
        (void)json(text).dump();
        return true;
    } catch (const json::exception&) {
        return false;
    }
}

// Parsing, serialising and freeing JSON recurse once per nesting level, so a document nested
// thousands deep (a damaged or hostile file) would overflow the stack. No document this program
// writes comes near the limit.
constexpr int max_nesting = 256;

bool nesting_within_limit(std::string_view text) {
    int depth = 0;
    bool in_string = false;
    for (std::size_t i = 0; i < text.size(); i++) {
        char c = text[i];
        if (in_string) {
            if (c == '\\') {
                i++;
            } else if (c == '"') {
                in_string = false;
            }
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            if (++depth > max_nesting) {
                return false;
            }
        } else if (c == ']' || c == '}') {
            depth--;
        }
    }
    return true;
}

// Any JSON value, without exceptions or comments; false for text that is not one.
bool parse_json_value(std::string_view text, json& out) {
    if (!nesting_within_limit(text)) {
        return false;
    }
    json value = json::parse(text.begin(), text.end(), nullptr, false, false);
    if (value.is_discarded()) {
        return false;
    }
    out = std::move(value);
    return true;
}

bool parse_object_file(const fs::path& path, json& out) {
    ozarur::platform::FileText file = ozarur::platform::read_regular_text(path, max_json_file_size);
    return file && parse_json_object(file.text, out);
}

} // namespace

bool parse_json_object(std::string_view text, json& out) {
    json value;
    if (!parse_json_value(text, value) || !value.is_object()) {
        return false;
    }
    out = std::move(value);
    return true;
}

fs::path data_store_path(int document) {
    if (document == data_store_game) {
        return saves_folder() / "vessik.n64.us.json";
    }
    return zarnik::get_data_folder() / "players.json";
}

bool read_json_object_file(const fs::path& path, json& out) {
    if (parse_object_file(path, out)) {
        return true;
    }
    fs::path backup = path;
    backup += ".bak";
    return parse_object_file(backup, out);
}

void remove_file_and_backups(const fs::path& path) {
    std::error_code ec;
    for (const char* suffix : {"", ".bak", ".tmp"}) {
        fs::path twin = path;
        twin += suffix;
        fs::remove(twin, ec);
    }
}

std::mutex& data_store_mutex() { return store().mutex; }

json& data_store_document(int document) {
    DataStore& state = store();
    if (!state.loaded[document]) {
        state.loaded[document] = true;
        fs::path path = data_store_path(document);
        json value;
        if (read_json_object_file(path, value)) {
            state.documents[document] = std::move(value);
        } else {
            std::error_code ec;
            if (fs::exists(path, ec)) {
                std::printf("[Data] Couldn't read %s\n", path.c_str());
                std::fflush(stdout);
                fs::path corrupt = path;
                corrupt += ".corrupt";
                fs::rename(path, corrupt, ec);
            }
            state.documents[document] = json::object();
        }
    }
    return state.documents[document];
}

bool data_store_save_now(int document, json& value) {
    value["version"] = 1;
    return write_json_file(data_store_path(document), value, 2);
}

std::string data_store_get(int document, const std::string& key) {
    if (!valid_document(document)) {
        return {};
    }
    std::lock_guard lock(store().mutex);
    const json& doc = data_store_document(document);
    auto it = doc.find(key);
    if (it == doc.end()) {
        return {};
    }
    return serialise(*it, -1);
}

bool data_store_set(int document, const std::string& key, const std::string& json_text) {
    if (!valid_document(document)) {
        return false;
    }
    json value;
    if (!parse_json_value(json_text, value) || !is_valid_utf8(key)) {
        return false;
    }
    DataStore& state = store();
    std::lock_guard lock(state.mutex);
    json& doc = data_store_document(document);
    doc[key] = std::move(value);
    doc["version"] = 1;
    // Serialised under the store's lock so that texts reach the writer in the order of the sets.
    state.writer.queue(data_store_path(document), serialise(doc, 2) + "\n");
    return true;
}

bool data_store_flush() { return store().writer.flush(); }

void data_store_reset_for_tests() {
    DataStore& state = store();
    state.writer.stop();
    std::lock_guard lock(state.mutex);
    for (int i = 0; i < 2; i++) {
        state.documents[i] = json::object();
        state.loaded[i] = false;
    }
}

} // namespace vessik
