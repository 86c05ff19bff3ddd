#pragma once
// The Skerry arcade music player: the arcade game's four audio ROM files (sampled instruments,
// tables of TMS320C3x floats and command streams, addressed as 32-bit words from processor
// address 0xD00000) and `SkerryDecoder`, which runs a song's command streams on 16 voices and
// mixes the instruments itself into an endless 22050 Hz stereo stream.
//
// Threads: `load_skerry_roms` runs on the music page's scan thread and publishes the `Rom` once
// under the ROM mutex; decoders are made and read on the song loader's thread. The published
// `Rom` never changes, so decoders read it without a lock.
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "audio/stream_decoder.hpp"

namespace vessik::audiopellix {

namespace skerry {

inline constexpr uint32_t word_base = 0xD00000;            // processor address of word 0
inline constexpr uint32_t word_count = 0x200000;
inline constexpr std::size_t file_size = 2'097'152;        // each of the four files
inline constexpr std::size_t instrument_count = 256;
inline constexpr uint32_t max_instrument_samples = 0x800000;
// A damaged image could make every instrument claim the longest sample: the sum over all
// instruments is held to this (1 GiB of floats would otherwise be the worst case).
inline constexpr uint64_t max_total_samples = 0x4000000;

// A TMS320C3x single-precision word as a host float.
float processor_float(uint32_t word);

struct Instrument {
    int32_t type = 0;             // 1: 16-bit samples, 3: 8-bit samples, other: none
    float pitch = 1.0f;           // sample step at the root note
    uint32_t loop_begin = 0;      // in samples
    uint32_t loop_end = 0;
    bool looping = false;
    int32_t root_note = 60;
    float attack = -1.0f;         // level added per block; negative: none
    float release = -1.0f;        // level removed per block after release; negative: none
    std::vector<float> samples;   // the signed 16-bit values (8-bit ones times 256)
};

// Float indices of the tables.
namespace table {
inline constexpr int semitone = 6 + 36;   // + s, s = -36..36
inline constexpr int fine = 179;          // + c, c = -99..99
inline constexpr int volume = 536;        // + 0..255
inline constexpr int velocity = 792;      // + 0..127
inline constexpr int pan_curve = 920;     // + 0..128
} // namespace table

struct Rom {
    std::vector<uint32_t> words;           // word_count words
    std::array<float, 1050> tables{};
    std::array<Instrument, instrument_count> instruments;

    // The word at a processor address; 0 outside the image.
    uint32_t word(uint32_t address) const {
        uint32_t k = address - word_base;
        return k < words.size() ? words[k] : 0;
    }
};

// Builds the tables and instruments from the image's words. None when the instruments would
// hold more than max_total_samples samples together.
std::shared_ptr<const Rom> build_rom(std::vector<uint32_t> words);

// The words of the image from the four files' bytes, in the order "audio.u62", "audio.u61",
// "audio.u53", "audio.u49" (each file_size bytes).
std::vector<uint32_t> combine_files(std::span<const uint8_t> u62, std::span<const uint8_t> u61,
                                    std::span<const uint8_t> u53, std::span<const uint8_t> u49);

// Where a track's commands start and the voice (0..15) it drives.
struct TrackStart {
    uint32_t address;
    int voice;
};
// The seven songs of the arcade game, by song index.
extern const std::array<std::vector<TrackStart>, 7> songs;

// The published image (none until loaded); `publish` replaces it, for the loader and tests.
std::shared_ptr<const Rom> published_rom();
void publish_rom(std::shared_ptr<const Rom> rom);

struct Voice {
    const Instrument* instrument = nullptr;
    bool active = false;
    bool released = false;
    bool looping = false;
    double position = 0.0;   // in samples
    float level = 1.0f;
    float rate = -1.0f;      // attack per block
    int32_t note = 0;
    int32_t fine = 0;
    int32_t velocity = 0;
    int32_t volume = 0;
    int32_t pan = 0;
};

struct Track {
    uint32_t pc = 0;
    int voice = 0;
    bool active = true;
    int64_t wait = 0;
    int64_t note_off = 2147483647;
    int32_t tempo = 4096;
    int32_t transpose = 0;
    int32_t fine = 0;
    int32_t volume = 0;
    int32_t velocity = 0;
    int32_t instrument = -1;
    int32_t acc = 0;
    int32_t result = 0;
    int32_t pan = 0;
    uint32_t note_map = 0;   // processor address of a note table; 0: none
    bool tie = false;
    bool sounding = false;
    std::vector<uint32_t> returns;                      // at most 5
    std::vector<std::pair<uint32_t, int32_t>> loops;    // (address, count), at most 5
};

} // namespace skerry

class SkerryDecoder : public StreamDecoder {
public:
    static constexpr int block_frames = 64;

    SkerryDecoder(std::shared_ptr<const skerry::Rom> rom, std::span<const skerry::TrackStart> tracks);
    // Always gives the n frames asked for: the stream never ends.
    uint64_t read_frames(int16_t* out, uint64_t n) override;

    // One sequencer tick of every track, and one mixed block (for tests).
    void tick();
    void render_block();

    const std::array<skerry::Voice, 16>& voices() const { return voices_; }
    const std::vector<skerry::Track>& tracks() const { return tracks_; }
    const std::array<int32_t, 32>& registers() const { return registers_; }

private:
    void run_track(skerry::Track& track);
    // Executes one command; true when the track stops for this tick (a note, a rest, its end).
    bool execute(skerry::Track& track);
    void event(skerry::Track& track, bool note, int32_t number, int32_t length_code);
    void mix_voice(skerry::Voice& voice);

    std::shared_ptr<const skerry::Rom> rom_;
    std::array<skerry::Voice, 16> voices_{};
    std::vector<skerry::Track> tracks_;
    std::array<int32_t, 32> registers_{};
    std::array<float, 2 * block_frames> mix_{};
    std::array<int16_t, 2 * block_frames> block_{};
    int filled_ = 0;
    int read_ = 0;
    uint32_t ticks_ = 0;
};

// Loads the four files from the folder and publishes the image; true at once when one is
// published already. False, publishing nothing, when a file is missing, unreadable or not
// exactly file_size bytes (the files after it are not read).
bool load_skerry_roms(const std::filesystem::path& folder);
// The same with the file reader given (the folder's files by name), for tests.
using SkerryFileReader = std::function<std::vector<uint8_t>(const std::filesystem::path&, bool& ok)>;
bool load_skerry_roms(const std::filesystem::path& folder, const SkerryFileReader& read);

// A decoder of song 0 to 6 while an image is published; none otherwise.
std::unique_ptr<StreamDecoder> make_skerry_decoder(int song);

} // namespace vessik::audiopellix
