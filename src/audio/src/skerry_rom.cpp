// The Skerry audio image: the four ROM files combined into processor words, the float tables and
// the instruments converted once, published under the ROM mutex.
#include <cmath>
#include <mutex>

#include "audio/skerry.hpp"
#include "ozarur/platform/file_read.hpp"

namespace vessik::audiopellix {
namespace skerry {

namespace {

// Runs of the tables: first float index, first and last source word offset (both included).
struct TableRun {
    int first;
    uint32_t begin;
    uint32_t end;
};
constexpr TableRun table_runs[] = {
    {6, 0x1FC963, 0x1FC9AB},    // semitone ratios
    {79, 0x1FC9AB, 0x1FCB73},   // fine-tune ratios
    {536, 0x1FCB74, 0x1FCC73},  // volume gains
    {792, 0x1FC8E3, 0x1FC962},  // velocity gains
    {920, 0x1FCDB4, 0x1FCE35},  // pan curve
};

constexpr uint32_t instrument_table = 0x1F9600;

// Word offsets of an instrument's fields from its record.
namespace field {
constexpr uint32_t type = 1, pitch = 2, first_word = 3, count = 4, loop_start = 7, loop_end = 8, root_note = 10,
                   attack = 13, release = 16;
}

uint16_t le16(std::span<const uint8_t> bytes, std::size_t at) { return uint16_t(bytes[at] | bytes[at + 1] << 8); }

void read_samples(const Rom& rom, Instrument& ins, uint32_t first_word, uint32_t count) {
    if (ins.type == 1) {
        ins.samples.resize(count);
        for (uint32_t n = 0; n < count; n++) {
            uint32_t w = rom.word(first_word + n / 2);
            ins.samples[n] = float(int16_t(n % 2 == 0 ? w >> 16 : w));
        }
    } else if (ins.type == 3) {
        ins.samples.resize(count);
        for (uint32_t n = 0; n < count; n++) {
            uint32_t w = rom.word(first_word + n / 4);
            ins.samples[n] = float(int8_t(w >> (24 - 8 * (n % 4)))) * 256.0f;
        }
    }
}

struct RomHolder {
    std::mutex mutex;
    std::shared_ptr<const Rom> rom;
};
RomHolder& holder() {
    static RomHolder instance;
    return instance;
}

} // namespace

float processor_float(uint32_t word) {
    int e = int8_t(word >> 24);
    if (e == -128) {
        return 0.0f;
    }
    double f = double(word & 0x7FFFFF) / double(1 << 23);
    double mantissa = (word & 0x800000) ? f - 2.0 : f + 1.0;
    return float(std::ldexp(mantissa, e));
}

std::vector<uint32_t> combine_files(std::span<const uint8_t> u62, std::span<const uint8_t> u61,
                                    std::span<const uint8_t> u53, std::span<const uint8_t> u49) {
    std::vector<uint32_t> words(word_count);
    const uint32_t half = word_count / 2;
    for (uint32_t j = 0; j < half; j++) {
        words[j] = uint32_t(le16(u61, 2 * j)) << 16 | le16(u62, 2 * j);
        words[half + j] = uint32_t(le16(u49, 2 * j)) << 16 | le16(u53, 2 * j);
    }
    return words;
}

std::shared_ptr<const Rom> build_rom(std::vector<uint32_t> words) {
    auto rom = std::make_shared<Rom>();
    rom->words = std::move(words);
    for (const TableRun& run : table_runs) {
        for (uint32_t k = run.begin; k <= run.end; k++) {
            rom->tables[std::size_t(run.first) + (k - run.begin)] = processor_float(rom->word(word_base + k));
        }
    }
    // Every record's sample count first, so that a damaged image is refused before any is read.
    std::array<uint32_t, instrument_count> records{};
    uint64_t total = 0;
    for (std::size_t i = 0; i < instrument_count; i++) {
        records[i] = rom->word(word_base + instrument_table + uint32_t(i));
        uint32_t type = rom->word(records[i] + field::type);
        if (type == 1 || type == 3) {
            total += std::min(rom->word(records[i] + field::count), max_instrument_samples);
        }
    }
    if (total > max_total_samples) {
        return nullptr;
    }
    for (std::size_t i = 0; i < instrument_count; i++) {
        Instrument& ins = rom->instruments[i];
        uint32_t a = records[i];
        ins.type = int32_t(rom->word(a + field::type));
        ins.pitch = processor_float(rom->word(a + field::pitch));
        ins.root_note = int32_t(rom->word(a + field::root_note));
        ins.attack = processor_float(rom->word(a + field::attack));
        ins.release = processor_float(rom->word(a + field::release));
        read_samples(*rom, ins, rom->word(a + field::first_word),
                     std::min(rom->word(a + field::count), max_instrument_samples));
        uint32_t loop_start = rom->word(a + field::loop_start);
        uint32_t loop_end = rom->word(a + field::loop_end);
        if (loop_start < loop_end) {
            ins.looping = true;
            ins.loop_begin = loop_start;
            ins.loop_end = loop_end;
        }
        if (ins.samples.size() < ins.loop_end) {
            ins.looping = false;
        }
    }
    return rom;
}

std::shared_ptr<const Rom> published_rom() {
    std::lock_guard lock(holder().mutex);
    return holder().rom;
}

void publish_rom(std::shared_ptr<const Rom> rom) {
    std::lock_guard lock(holder().mutex);
    holder().rom = std::move(rom);
}

// Track lists of the seven songs.
const std::array<std::vector<TrackStart>, 7> songs = {{
    {{0xEFA0E5, 1}, {0xEFA12B, 2}, {0xEFA1BD, 3}},
    {{0xEFB0C1, 1}, {0xEFB0DD, 2}, {0xEFB1AF, 3}, {0xEFB357, 4}},
    {{0xEFA35D, 1}, {0xEFA381, 2}, {0xEFA41F, 3}, {0xEFA4B3, 4}, {0xEFA4F3, 5}},
    {{0xEFBC0D, 1}, {0xEFBCF9, 2}, {0xEFBD47, 3}, {0xEFBF49, 4}, {0xEFC079, 5}},
    {{0xEF9D3B, 1}, {0xEF9DCB, 2}, {0xEF9E63, 3}, {0xEF9EFB, 4}},
    {{0xEFA59B, 1}, {0xEFA64F, 2}, {0xEFA99D, 3}, {0xEFAAE7, 4}, {0xEFAE05, 5}},
    {{0xEFB4B1, 1}, {0xEFB4DD, 2}, {0xEFB677, 3}, {0xEFB8F9, 4}},
}};

} // namespace skerry

bool load_skerry_roms(const std::filesystem::path& folder, const SkerryFileReader& read) {
    if (skerry::published_rom()) {
        return true;
    }
    static const char* const names[4] = {"audio.u62", "audio.u61", "audio.u53", "audio.u49"};
    std::vector<uint8_t> files[4];
    for (int i = 0; i < 4; i++) {
        bool ok = false;
        files[i] = read(folder / names[i], ok);
        if (!ok || files[i].size() != skerry::file_size) {
            return false;
        }
    }
    auto rom = skerry::build_rom(skerry::combine_files(files[0], files[1], files[2], files[3]));
    if (!rom) {
        return false;
    }
    // Two scans may race to the first load: the first image published stays.
    std::lock_guard lock(skerry::holder().mutex);
    if (!skerry::holder().rom) {
        skerry::holder().rom = std::move(rom);
    }
    return true;
}

bool load_skerry_roms(const std::filesystem::path& folder) {
    return load_skerry_roms(folder, [](const std::filesystem::path& path, bool& ok) {
        // A longer file is refused without being read whole.
        ozarur::platform::FileBytes file = ozarur::platform::read_regular_file(path, skerry::file_size);
        ok = bool(file);
        return std::move(file.bytes);
    });
}

std::unique_ptr<StreamDecoder> make_skerry_decoder(int song) {
    if (song < 0 || song >= int(skerry::songs.size())) {
        return nullptr;
    }
    auto rom = skerry::published_rom();
    if (!rom) {
        return nullptr;
    }
    return std::make_unique<SkerryDecoder>(std::move(rom), skerry::songs[std::size_t(song)]);
}

} // namespace vessik::audiopellix
