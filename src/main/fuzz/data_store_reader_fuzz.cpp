// The data store's document reader on arbitrary bytes: it must not crash, and a document it
// accepts must survive being saved and read again unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "vessik/data_store.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    nlohmann::json document;
    if (!vessik::parse_json_object(text, document)) {
        return 0;
    }
    std::string saved = document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    nlohmann::json again;
    if (!vessik::parse_json_object(saved, again) || again != document) {
        std::abort();
    }
    return 0;
}
