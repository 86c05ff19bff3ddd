// The ".ghost" file: one kept record, its writer and its two readers. Files come from outside
// (copied between players, damaged by a crash of another program): a reader parses the bytes of
// a whole file read after a size check, and checks every count against the bytes left before it
// sizes anything, so no declared count can make it allocate more than the file holds.
#include <cstring>
#include <system_error>

#include "ozarur/platform/file_read.hpp"
#include "vessik/progress/ghost.hpp"
#include "zarnik/safe_file.hpp"

namespace vessik::ghost {

namespace {

// What the format allows of each count, whatever the file's size.
constexpr uint32_t max_entries = 0x4000000;  // ticks, patch starts, patches, keyframes
constexpr uint32_t max_words = 4096;         // start state, car parameters, each keyframe

class Writer {
public:
    explicit Writer(std::vector<uint8_t>& out) : out_(out) {}
    void raw(const void* data, std::size_t size) {
        const auto* bytes = static_cast<const uint8_t*>(data);
        out_.insert(out_.end(), bytes, bytes + size);
    }
    void u32(uint32_t value) { raw(&value, sizeof value); }
    void f32(float value) { raw(&value, sizeof value); }
    template <typename T>
    void array(const std::vector<T>& items) {
        u32(uint32_t(items.size()));
        raw(items.data(), items.size() * sizeof(T));
    }

private:
    std::vector<uint8_t>& out_;
};

class Reader {
public:
    explicit Reader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    bool raw(void* out, std::size_t size) {
        if (size > bytes_.size() - at_) return false;
        std::memcpy(out, bytes_.data() + at_, size);
        at_ += size;
        return true;
    }
    bool u32(uint32_t& out) { return raw(&out, sizeof out); }
    bool f32(float& out) { return raw(&out, sizeof out); }
    // A count within the format's limit whose items the bytes left can hold, then the items.
    template <typename T>
    bool array(std::vector<T>& out, uint32_t limit) {
        uint32_t count = 0;
        if (!u32(count) || count > limit || count > (bytes_.size() - at_) / sizeof(T)) return false;
        out.resize(count);
        return raw(out.data(), std::size_t(count) * sizeof(T));
    }
    bool count(uint32_t& out, uint32_t limit, std::size_t least_item_bytes) {
        return u32(out) && out <= limit && out <= (bytes_.size() - at_) / least_item_bytes;
    }

private:
    std::span<const uint8_t> bytes_;
    std::size_t at_ = 0;
};

bool read_magic_and_header(Reader& reader, Header& out) {
    char magic[sizeof file_magic];
    if (!reader.raw(magic, sizeof magic) || std::memcmp(magic, file_magic, sizeof magic) != 0) return false;
    if (!reader.raw(&out, sizeof out)) return false;
    out.flags = 0;
    out.cursor = 0;
    return true;
}

void tell(std::string* why, std::string text) {
    if (why != nullptr) *why = std::move(text);
}

// The whole file, or why it can't be had.
bool whole_file(const std::filesystem::path& path, std::size_t limit, bool start_only, std::vector<uint8_t>& out,
                std::string* why) {
    ozarur::platform::FileBytes file = start_only ? ozarur::platform::read_regular_file_start(path, limit)
                                                  : ozarur::platform::read_regular_file(path, limit);
    if (!file) {
        tell(why, file.error.message());
        return false;
    }
    out = std::move(file.bytes);
    return true;
}

} // namespace

std::vector<uint8_t> encode_file(const Ghost& record) {
    std::vector<uint8_t> out;
    Writer w(out);
    w.raw(file_magic, sizeof file_magic);
    Header header = record.header;
    header.flags = 0;
    header.cursor = 0;
    header.tick_count = uint32_t(record.ticks.size());
    w.raw(&header, sizeof header);
    w.f32(record.start_clock_a);
    w.f32(record.start_clock_b);
    w.array(record.ticks);
    w.array(record.patch_starts);
    w.array(record.patches);
    w.array(record.start_state);
    w.array(record.car_params);
    w.u32(uint32_t(record.keyframes.size()));
    for (const auto& keyframe : record.keyframes) w.array(keyframe);
    return out;
}

bool decode_header(std::span<const uint8_t> bytes, Header& out) {
    Reader reader(bytes);
    return read_magic_and_header(reader, out);
}

bool decode_file(std::span<const uint8_t> bytes, Ghost& out) {
    Reader r(bytes);
    Ghost g;
    if (!read_magic_and_header(r, g.header) || !r.f32(g.start_clock_a) || !r.f32(g.start_clock_b)) return false;
    if (!r.array(g.ticks, max_entries) || !r.array(g.patch_starts, max_entries) || !r.array(g.patches, max_entries) ||
        !r.array(g.start_state, max_words) || !r.array(g.car_params, max_words)) {
        return false;
    }
    uint32_t keyframes = 0;
    if (!r.count(keyframes, max_entries, sizeof(uint32_t))) return false;
    g.keyframes.resize(keyframes);
    for (auto& keyframe : g.keyframes) {
        if (!r.array(keyframe, max_words)) return false;
    }
    // The record must hold together, and each tick's patches must lie inside the patches.
    if (g.patch_starts.size() != g.ticks.size() + 1 || g.patch_starts.back() != g.patches.size() ||
        g.header.tick_count != g.ticks.size()) {
        return false;
    }
    for (std::size_t i = 1; i < g.patch_starts.size(); i++) {
        if (g.patch_starts[i] < g.patch_starts[i - 1]) return false;
    }
    out = std::move(g);
    return true;
}

bool write_file(const std::filesystem::path& path, const Ghost& record) {
    std::error_code ignored;
    std::filesystem::create_directories(path.parent_path(), ignored);
    std::vector<uint8_t> bytes = encode_file(record);
    return !zarnik::write_file_replacing(path, bytes);
}

bool read_file(const std::filesystem::path& path, Ghost& out, std::string* why) {
    std::vector<uint8_t> bytes;
    if (!whole_file(path, max_file_bytes, false, bytes, why)) return false;
    if (!decode_file(bytes, out)) {
        tell(why, "not a whole ghost");
        return false;
    }
    return true;
}

bool read_header(const std::filesystem::path& path, Header& out, std::string* why) {
    std::vector<uint8_t> bytes;
    if (!whole_file(path, file_header_bytes, true, bytes, why)) return false;
    if (!decode_header(bytes, out)) {
        tell(why, "not a ghost");
        return false;
    }
    return true;
}

} // namespace vessik::ghost
