// Reading one sound of a sound bank into a Sample: instrument, sound, envelope, key map, wave
// table, codebook and loop, then the VADPCM wave data.
#include <cmath>
#include <cstdio>
#include <functional>

#include "audio/bank_samples.hpp"
#include "ozarur/game_memory.hpp"
#include "vessik/content/brimlow_rom.hpp"

namespace vessik::audio {

std::mutex brimlow_bank_mutex;

namespace {

// Brimlow's bank inside its cartridge image.
constexpr uint32_t brimlow_control = 0xD73AE0;
constexpr uint32_t brimlow_table = 0xD78C40;
constexpr uint32_t game_instrument_pointer = 0x800D2478;

// One bank as the reader sees it: big-endian fields by bank address, whether a pointer field
// counts as present, and where a wave's data lies in the cartridge image.
struct BankView {
    std::function<uint32_t(uint32_t)> word;
    std::function<uint8_t(uint32_t)> byte;
    std::function<bool(uint32_t)> present;
    std::function<uint64_t(uint32_t)> wave_offset;
    std::span<const uint8_t> image;
    bool log = false;
};

uint16_t half_of(const BankView& v, uint32_t a) { return uint16_t(v.byte(a) << 8 | v.byte(a + 1)); }

SampleRef read_sound(const BankView& v, uint32_t instrument, int n) {
    int16_t sound_count = int16_t(half_of(v, instrument + 14));
    if (n < 0 || n >= sound_count) {
        return nullptr;
    }
    uint32_t sound = v.word(instrument + 16 + 4 * uint32_t(n));
    uint32_t envelope = v.word(sound + 0);
    uint32_t keymap = v.word(sound + 4);
    uint32_t wavetable = v.word(sound + 8);
    int volume = v.byte(sound + 13);
    int decay = v.byte(envelope + 13);
    int key_base = v.byte(keymap + 4);
    int detune = int8_t(v.byte(keymap + 5));
    uint32_t base = v.word(wavetable + 0);
    uint32_t length = v.word(wavetable + 4);
    int type = v.byte(wavetable + 8);
    uint32_t loop = v.word(wavetable + 12);
    uint32_t book = v.word(wavetable + 16);
    if (v.log) {
        std::fprintf(stderr, "[engines] Sound 0x%02X: wave 0x%08X len %u type %d, key base %d detune %d, volume %d, sustain %d\n",
                     n, base, length, type, key_base, detune, volume, decay);
    }
    if (type != 0 || !v.present(book)) {
        return nullptr;
    }
    uint64_t data_offset = v.wave_offset(base);
    if (data_offset + length > v.image.size()) {
        return nullptr;
    }
    uint32_t order = v.word(book + 0);
    uint32_t predictors = v.word(book + 4);
    if (order != 2 || predictors < 1 || predictors > 16) {
        return nullptr;
    }
    std::vector<int16_t> codebook(order * 8 * predictors);
    for (uint32_t i = 0; i < codebook.size(); i++) {
        codebook[i] = int16_t(half_of(v, book + 8 + 2 * i));
    }
    auto sample = std::make_shared<Sample>();
    if (!decode_vadpcm(v.image.data() + data_offset, length, codebook, int(predictors), sample->samples) ||
        sample->samples.empty()) {
        return nullptr;
    }
    auto count = uint32_t(sample->samples.size());
    if (v.present(loop) && v.word(loop + 8) != 0) {
        uint32_t start = v.word(loop + 0);
        uint32_t end = std::min(v.word(loop + 4), count);
        // A loop of one sample (or none) counts as no loop.
        sample->loop_start = start;
        sample->loop_end = (uint64_t(start) + 1 < end) ? end : 0;
    }
    sample->level = float(volume) / 127.0f * float(decay) / 127.0f;
    sample->pitch = std::pow(2.0f, float(detune) / 1200.0f);
    if (v.log) {
        double sum = 0;
        for (int16_t s : sample->samples) sum += double(s) * s;
        std::fprintf(stderr, "[engines] Sound 0x%02X: rms %.3f of full scale, level %.2f\n", n,
                     std::sqrt(sum / double(count)) / 32768.0, double(sample->level));
    }
    return sample;
}

// Game memory reads that stay inside its readable range: a stray pointer of the bank reads 0
// instead of faulting.
bool readable(uint32_t address, uint32_t size) {
    return address >= ozarur::game_memory_base_address &&
           uint64_t(address) + size <= uint64_t(ozarur::game_memory_base_address) + ozarur::game_memory_usable_size;
}

} // namespace

SampleRef decode_game_sound(uint8_t* rdram, std::span<const uint8_t> rom, int n) {
    BankView v;
    v.word = [rdram](uint32_t a) -> uint32_t {
        uint32_t w = 0;
        for (int i = 0; i < 4; i++) w = w << 8 | (readable(a + i, 1) ? ozarur::game_byte(rdram, a + i) : 0);
        return w;
    };
    v.byte = [rdram](uint32_t a) -> uint8_t { return readable(a, 1) ? ozarur::game_byte(rdram, a) : 0; };
    v.present = [](uint32_t pointer) { return (pointer & 0x8000'0000u) != 0; };
    v.wave_offset = [](uint32_t base) { return uint64_t(base & 0x0FFF'FFFFu); };
    v.image = rom;
    v.log = true;
    uint32_t instrument = v.word(game_instrument_pointer);
    if (!v.present(instrument)) {
        return nullptr;
    }
    return read_sound(v, instrument, n);
}

SoundCaches& sound_caches() {
    static SoundCaches caches;
    return caches;
}

SampleRef game_sound(uint8_t* rdram, std::span<const uint8_t> rom, int n) {
    auto& cache = sound_caches().game;
    auto found = cache.find(n);
    if (found != cache.end()) {
        return found->second;
    }
    SampleRef sample = decode_game_sound(rdram, rom, n);
    cache.emplace(n, sample);
    return sample;
}

SampleRef decode_brimlow_sound(std::span<const uint8_t> image, int n) {
    BankView v;
    // Offsets count from the control file; fields past the image's end read as 0.
    v.byte = [image](uint32_t a) -> uint8_t {
        uint64_t at = uint64_t(brimlow_control) + a;
        return at < image.size() ? image[at] : 0;
    };
    v.word = [image](uint32_t a) -> uint32_t {
        uint64_t at = uint64_t(brimlow_control) + a;
        if (at + 4 > image.size()) return 0;
        return uint32_t(image[at]) << 24 | uint32_t(image[at + 1]) << 16 | uint32_t(image[at + 2]) << 8 | image[at + 3];
    };
    v.present = [](uint32_t offset) { return offset != 0; };
    v.wave_offset = [](uint32_t base) { return uint64_t(brimlow_table) + base; };
    v.image = image;
    uint32_t bank = v.word(4);
    uint32_t instrument = v.word(bank + 12);
    return read_sound(v, instrument, n);
}

SampleRef brimlow_sound(int n) {
    std::lock_guard lock(brimlow_bank_mutex);
    auto& cache = sound_caches().brimlow;
    auto found = cache.find(n);
    if (found != cache.end()) {
        return found->second;
    }
    brimlow::RomImage image = brimlow::rom();
    if (!image || image->empty()) {
        return nullptr;
    }
    SampleRef sample = decode_brimlow_sound(*image, n);
    cache.emplace(n, sample);
    return sample;
}

} // namespace vessik::audio
