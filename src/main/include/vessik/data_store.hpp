#pragma once
// The program's own persistent state that belongs to no settings page: two JSON documents whose
// top-level keys belong to different subsystems. Values travel as JSON text; the store never
// interprets them.
//
//   document 0: <saves folder>/vessik.n64.us.json  per-game state (cars, collectibles, records...)
//   document 1: <data folder>/players.json         players, controllers, bindings, setup
//
// Any thread may get and set. A set serialises the whole document on the caller's thread and
// hands the text to the writer thread; the store's lock is taken before the writer's, never
// after.
#include <cstddef>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace vessik {

inline constexpr int data_store_game = 0;
inline constexpr int data_store_players = 1;

// No document or settings file comes near this; a larger file is unreadable, like a folder or a
// FIFO in its place.
inline constexpr std::size_t max_json_file_size = 16u << 20;

// The JSON text of the value (compact, UTF-8 kept); empty when the key is absent.
std::string data_store_get(int document, const std::string& key);
// False, changing nothing, when the text is not JSON (or the key is not valid UTF-8).
// Otherwise the value is stored, "version" set to 1 and the document queued for writing.
bool data_store_set(int document, const std::string& key, const std::string& json_text);
// Start-up: brings files of older layouts into the documents and settings files.
void data_store_load_and_migrate();
// Waits until the writer has written every document (true) or failed on some.
bool data_store_flush();

std::filesystem::path data_store_path(int document);
// The document reader: true, filling `out`, when the text is one JSON object (no comments).
bool parse_json_object(std::string_view text, nlohmann::json& out);
// The path, else path + ".bak": the first that holds a JSON object is moved into `out`.
bool read_json_object_file(const std::filesystem::path& path, nlohmann::json& out);
// Removes the path and its ".bak" and ".tmp" twins, ignoring errors.
void remove_file_and_backups(const std::filesystem::path& path);

// For the migration, with `data_store_mutex` held.
std::mutex& data_store_mutex();
// The cached document, loaded on first use; call with `data_store_mutex` held.
nlohmann::json& data_store_document(int document);
// Sets "version" and writes the value to the document's path at once.
bool data_store_save_now(int document, nlohmann::json& value);

// Writes what is pending and forgets both documents, so the next use loads them again (tests).
void data_store_reset_for_tests();

} // namespace vessik
