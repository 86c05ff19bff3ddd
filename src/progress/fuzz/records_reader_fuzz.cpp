// What a "records" member from anywhere can make the records reader do; every course read
// comes back the same through its written form.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "vessik/progress/records.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vessik::progress;
    auto state = std::make_unique<RecordsState>();
    records_read_text(std::string(reinterpret_cast<const char*>(data), size), *state);
    for (const auto& [key, entries] : state->profiles) {
        for (const RecordEntry& entry : entries) {
            RecordEntry again;
            course_from_json(course_to_json(entry), again);
            if (!(again == entry)) std::abort();
        }
    }
    return 0;
}
