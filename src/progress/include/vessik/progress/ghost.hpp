#pragma once
// One ghost run: the record that recording, playback, the ghost library and the ghost menu
// share, the operations that open, extend, close and step through it, the write-back of a
// stored car state into game memory, and the ".ghost" file with its writer and readers.
//
// The record operations run on the game's thread with the ghost mutex held (ghost_library.hpp);
// encoding and writing a kept record run on the library's writer thread without it.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace vessik::ghost {

static_assert(std::endian::native == std::endian::little, "ghost files are the host's little-endian bytes");

// The first 48 bytes of a record, stored in files as they stand.
struct Header {
    uint8_t flags = 0;  // 0 idle or loaded, 0xFF recording (negative), 1 playing (positive)
    uint8_t track = 0;
    uint8_t backward = 0;
    uint8_t mirror = 0;
    uint8_t laps = 0;
    uint8_t car = 0;  // the recorded car's type, 0 to 120
    uint8_t car_setup[9] = {};
    char name[16] = {};  // the player's profile key; ends at its first zero or after 16 bytes
    uint8_t padding = 0;
    float tick_seconds = 1.0f / 60.0f;
    float time = 0.0f;  // finishing time in seconds
    uint32_t cursor = 0;
    uint32_t tick_count = 0;  // capacity while recording, ticks once kept
};
static_assert(sizeof(Header) == 48);
static_assert(offsetof(Header, car_setup) == 6 && offsetof(Header, name) == 15 && offsetof(Header, padding) == 31);
static_assert(offsetof(Header, tick_seconds) == 32 && offsetof(Header, time) == 36 && offsetof(Header, cursor) == 40 &&
              offsetof(Header, tick_count) == 44);

// The profile key in a header, never read past its 16 bytes.
std::string header_name(const Header& header);

struct TickRecord {
    float controls[4] = {};  // car record words 458 to 461
    uint16_t control_word = 1;
    uint8_t wing_flags = 0;  // bit 0 the wing state's flag byte, bits 1 and 2 its value's low bits
    uint8_t padding = 0;
    float wing_values[2] = {};
    float clock_a = 0.0f;
    float clock_b = 0.0f;
};
static_assert(sizeof(TickRecord) == 36);
static_assert(offsetof(TickRecord, control_word) == 16 && offsetof(TickRecord, wing_values) == 20 &&
              offsetof(TickRecord, clock_a) == 28 && offsetof(TickRecord, clock_b) == 32);

// One word of the car state vector changed from one tick to the next.
struct Patch {
    uint16_t index = 0;  // 0 to 734
    uint16_t padding = 0;
    uint32_t value = 0;
};
static_assert(sizeof(Patch) == 8 && offsetof(Patch, value) == 4);

struct Ghost {
    Header header;
    std::vector<TickRecord> ticks;
    // One more than the ticks: the patches of tick i run from entry i up to entry i + 1.
    std::vector<uint32_t> patch_starts;
    std::vector<Patch> patches;
    std::vector<uint32_t> start_state;  // the car state vector when recording began
    std::vector<uint32_t> car_params;   // the 59 words word 0 of the car record points to
    std::vector<std::vector<uint32_t>> keyframes;  // the car state vector at ticks 0, 60, 120 ...
    float start_clock_a = 0.0f;
    float start_clock_b = 0.0f;

    bool operator==(const Ghost& other) const;
};

// ---- The car state vector of car c (0 to 7): 735 words over three game records ----------

inline constexpr uint32_t state_words = 735;
inline constexpr uint32_t keyframe_interval = 60;
// Words 0 to 518 at 0x800F5470 + c x 2076, 519 to 521 at 0x800D39D8 + c x 12, 522 to 734 at
// 0x801124A0 + c x 852.
uint32_t state_word_address(uint32_t car, uint32_t word);
// Words never carried in patches nor written back: 0, 504 to 506, 513, 579, 582, 588 to 713, 734.
bool excluded_word(uint32_t word);
// Game addresses 0x80400000 to 0x80FFFFFF: such values are neither captured nor written back.
constexpr bool pointer_like(uint32_t value) { return value >= 0x80400000u && value <= 0x80FFFFFFu; }

// ---- Record operations ---------------------------------------------------------------------

// The largest number of ticks a recording of that race may hold: (150 s per lap, raised to the
// track's minimum for tracks 12 to 17, + 10 s) x 60.
uint32_t recording_capacity(uint32_t track, int32_t laps);
// Empties the record and opens it with the caller's first 40 header bytes.
void start_recording(Ghost& record, const Header& first_bytes, uint32_t capacity);
bool append_tick(Ghost& record, const TickRecord& tick, std::span<const Patch> patches);
// True when an open recording was closed and kept; a discarded one leaves an empty record.
bool stop_recording(Ghost& record, bool keep, float time);

// What one playback frame takes from a record.
struct TickStep {
    const Patch* patches = nullptr;
    uint32_t patch_count = 0;
    const std::vector<uint32_t>* keyframe = nullptr;
};
// 0, or -1 for a hold: a record of 0.02 s ticks takes five ticks every six frames. After the
// last tick the out tick is cleared (controls 0, 2 and 3, the wing) and the cursor stays.
int next_tick(Ghost& record, int32_t frame, TickRecord& tick, TickStep& step);

// Playback's offsets from the recorded clocks to the live race's.
struct ClockOffsets {
    float a = 0.0f;
    float b = 0.0f;
};
// Writes up to 735 state words back into car `car`'s three records, leaving out the excluded
// words (and word 455 with `skip_start_word`), pointer-like values and game words that hold
// one; with `to_live_time` the recorded clocks are moved onto the live race's.
void apply_state(uint8_t* rdram, uint32_t car, std::span<const uint32_t> words, bool skip_start_word,
                 bool to_live_time, ClockOffsets offsets);

// VESSIK_GHOST_TEST_TICKS as an unsigned decimal number, 0 when unset.
uint32_t test_ticks();

// ---- The ".ghost" file -----------------------------------------------------------------------
// "Q4GHOST3", the header (flags and cursor 0, tick_count the ticks), the two start clocks, then
// the ticks, patch starts, patches, start state, car parameters and keyframes, each array after
// its uint32 count. No checksum, no version; bytes after the last keyframe are ignored.

inline constexpr char file_magic[8] = {'Q', '4', 'G', 'H', 'O', 'S', 'T', '3'};
inline constexpr std::size_t file_header_bytes = sizeof file_magic + sizeof(Header);
// Larger files are refused unread.
inline constexpr std::size_t max_file_bytes = std::size_t(1) << 30;

std::vector<uint8_t> encode_file(const Ghost& record);
// A whole file from its bytes: true and the record filled when the bytes hold one that holds
// together; false and `out` untouched otherwise. Every count is checked against the bytes left
// before anything is allocated, and patch starts must rise.
bool decode_file(std::span<const uint8_t> bytes, Ghost& out);
// The magic and header at the start of the bytes; `out` may be partly filled on false.
bool decode_header(std::span<const uint8_t> bytes, Header& out);

// The folder is made when missing; the file goes in through its ".tmp" twin, flushed to disk
// and renamed over the name. True when the file is in place.
bool write_file(const std::filesystem::path& path, const Ghost& record);
// The file read as a regular file of at most `max_file_bytes`; `why` (when given) says what
// was wrong with one that is refused.
bool read_file(const std::filesystem::path& path, Ghost& out, std::string* why = nullptr);
bool read_header(const std::filesystem::path& path, Header& out, std::string* why = nullptr);

} // namespace vessik::ghost
