// The ghost record's operations: opening, extending and closing a recording, stepping through a
// run on playback, and writing a stored car state back into game memory.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "ozarur/game_memory.hpp"
#include "vessik/progress/ghost.hpp"

namespace vessik::ghost {

namespace {

template <typename T>
bool same_bytes(const std::vector<T>& a, const std::vector<T>& b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

bool same_float(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

float word_float(uint32_t bits) { return std::bit_cast<float>(bits); }
uint32_t float_word(float value) { return std::bit_cast<uint32_t>(value); }

constexpr uint32_t start_word = 455;
constexpr uint32_t clock_b_word = 435;
constexpr uint32_t clock_a_words[] = {453, 463};
constexpr uint32_t lap_clock_word = 510;

} // namespace

std::string header_name(const Header& header) { return std::string(header.name, strnlen(header.name, sizeof header.name)); }

bool Ghost::operator==(const Ghost& other) const {
    return std::memcmp(&header, &other.header, sizeof header) == 0 && same_bytes(ticks, other.ticks) &&
           same_bytes(patch_starts, other.patch_starts) && same_bytes(patches, other.patches) &&
           start_state == other.start_state && car_params == other.car_params && keyframes == other.keyframes &&
           same_float(start_clock_a, other.start_clock_a) && same_float(start_clock_b, other.start_clock_b);
}

uint32_t state_word_address(uint32_t car, uint32_t word) {
    if (word < 519) return 0x800F5470 + car * 2076 + 4 * word;
    if (word < 522) return 0x800D39D8 + car * 12 + 4 * (word - 519);
    return 0x801124A0 + car * 852 + 4 * (word - 522);
}

bool excluded_word(uint32_t word) {
    return word == 0 || (word >= 504 && word <= 506) || word == 513 || word == 579 || word == 582 ||
           (word >= 588 && word <= 713) || word == 734;
}

uint32_t recording_capacity(uint32_t track, int32_t laps) {
    static constexpr float track_minimum[] = {225.0f, 285.0f, 300.0f, 390.0f, 330.0f, 450.0f};
    float seconds = 150.0f * float(laps < 2 ? 1 : laps);
    if (track >= 12 && track <= 17) seconds = std::max(seconds, track_minimum[track - 12]);
    float ticks = (seconds + 10.0f) * 60.0f;
    // Truncated toward zero; a lap count no race has cannot overflow the count.
    return ticks >= 4294967040.0f ? 0xFFFFFF00u : uint32_t(ticks);
}

void start_recording(Ghost& record, const Header& first_bytes, uint32_t capacity) {
    record = Ghost{};
    record.header = first_bytes;  // the caller's first 40 bytes; the rest is set below
    record.header.flags = 0xFF;
    record.header.tick_seconds = 1.0f / 60.0f;
    record.header.cursor = 0;
    record.header.tick_count = capacity;
    record.ticks.reserve(capacity);
    record.patch_starts.reserve(std::size_t(capacity) + 1);
    record.patch_starts.push_back(0);
}

bool append_tick(Ghost& record, const TickRecord& tick, std::span<const Patch> patches) {
    Header& h = record.header;
    if ((h.flags & 0x80) == 0 || h.cursor >= h.tick_count) return false;
    record.ticks.push_back(tick);
    record.patches.insert(record.patches.end(), patches.begin(), patches.end());
    record.patch_starts.push_back(uint32_t(record.patches.size()));
    h.cursor++;
    return true;
}

bool stop_recording(Ghost& record, bool keep, float time) {
    Header& h = record.header;
    if ((h.flags & 0x80) == 0) return false;
    h.flags = 0;
    if (!keep) {
        record = Ghost{};
        return false;
    }
    h.time = time;
    h.tick_count = h.cursor;
    h.cursor = 0;
    return true;
}

int next_tick(Ghost& record, int32_t frame, TickRecord& tick, TickStep& step) {
    step = TickStep{};
    Header& h = record.header;
    if (int8_t(h.flags) <= 0) return 0;
    if (h.tick_seconds != 1.0f / 60.0f && h.tick_seconds == 0.02f && std::llabs(int64_t(frame)) % 6 == 2) return -1;
    uint32_t at = h.cursor;
    if (at == h.tick_count || at >= record.ticks.size()) {
        tick.controls[0] = tick.controls[2] = tick.controls[3] = 0.0f;
        tick.wing_flags = 0;
        tick.wing_values[0] = tick.wing_values[1] = 0.0f;
        return 0;
    }
    tick = record.ticks[at];
    if (std::size_t(at) + 1 < record.patch_starts.size()) {
        uint32_t first = record.patch_starts[at];
        uint32_t end = record.patch_starts[at + 1];
        // Read files are checked to rise; a record built otherwise hands out nothing it lacks.
        if (first <= end && end <= record.patches.size()) {
            step.patches = record.patches.data() + first;
            step.patch_count = end - first;
        }
    }
    if (at % keyframe_interval == 0 && at / keyframe_interval < record.keyframes.size()) {
        step.keyframe = &record.keyframes[at / keyframe_interval];
    }
    h.cursor = at + 1;
    return 0;
}

void apply_state(uint8_t* rdram, uint32_t car, std::span<const uint32_t> words, bool skip_start_word,
                 bool to_live_time, ClockOffsets offsets) {
    uint32_t count = uint32_t(std::min<std::size_t>(state_words, words.size()));
    for (uint32_t i = 0; i < count; i++) {
        if (excluded_word(i) || (skip_start_word && i == start_word)) continue;
        uint32_t value = words[i];
        uint32_t& game = ozarur::game_word(rdram, state_word_address(car, i));
        if (pointer_like(value) || pointer_like(game)) continue;
        if (to_live_time) {
            if (i == clock_b_word || (i == lap_clock_word && value != 0)) value = float_word(word_float(value) + offsets.b);
            if (i == clock_a_words[0] || i == clock_a_words[1]) value = float_word(word_float(value) + offsets.a);
        }
        game = value;
    }
}

uint32_t test_ticks() {
    const char* text = std::getenv("VESSIK_GHOST_TEST_TICKS");
    return text == nullptr ? 0 : uint32_t(std::strtoul(text, nullptr, 10));
}

} // namespace vessik::ghost
