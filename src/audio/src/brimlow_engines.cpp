#include "audio/brimlow_engines.hpp"

#include <cstdio>
#include <cstring>
#include <map>

#include "audio/bank_samples.hpp"
#include "ozarur/game_memory.hpp"
#include "vessik/content/brimlow_rom.hpp"

namespace zq {
namespace {

using vessik::brimlow::read_rom_word;

float read_rom_float(std::span<const uint8_t> image, uint32_t address) {
    uint32_t bits = read_rom_word(image, address);
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

constexpr uint32_t car_map_address = 0x8007D284;
constexpr uint32_t sound_words = 0x80058228;
constexpr uint32_t pitch_revs = 0x80058198;
constexpr uint32_t gain_by_revs = 0x80058354;
constexpr uint32_t gain_by_load = 0x800582B8;
constexpr uint32_t gain_scale = 0x800AE3DC;
constexpr uint32_t gain_offset = 0x800AE3E0;

std::shared_ptr<const Bank> not_found() {
    std::fprintf(stderr, "[engines] Brimlow engines not found, its cars play Vessik's\n");
    return nullptr;
}

} // namespace

std::shared_ptr<const Bank> build_brimlow_bank(std::span<const uint8_t> image) {
    auto bank = std::make_shared<Bank>();
    for (uint32_t j = 0; j < 21; j++) {
        uint32_t a = car_map_address + j;
        uint8_t value = uint8_t(read_rom_word(image, a & ~3u) >> (24 - 8 * (a & 3)));
        if (value > 8) {
            return not_found();
        }
        bank->car_map[j] = value;
    }
    // Sounds shared between entries are decoded once per build.
    std::map<uint32_t, vessik::audio::SampleRef> decoded;
    for (uint32_t e = 0; e < 18; e++) {
        EngineEntry& entry = bank->entries[e];
        for (uint32_t i = 0; i < 2; i++) {
            EngineEntry::Layer& layer = entry.layers[i];
            layer.pitch_revs = read_rom_float(image, pitch_revs + 8 * e + 4 * i);
            for (uint32_t k = 0; k < 11; k++) layer.gain_by_revs[k] = read_rom_float(image, gain_by_revs + 44 * i + 4 * k);
            for (uint32_t k = 0; k < 13; k++) layer.gain_by_load[k] = read_rom_float(image, gain_by_load + 52 * i + 4 * k);
            uint32_t word = read_rom_word(image, sound_words + 8 * e + 4 * i);
            if (int32_t(word) < 0) {
                continue;
            }
            uint32_t n = word & ~0x8000'0200u;
            if (n == 35) {
                continue;  // no sound for this layer
            }
            auto found = decoded.find(n);
            if (found == decoded.end()) {
                found = decoded.emplace(n, vessik::audio::decode_brimlow_sound(image, int(n))).first;
            }
            if (!found->second) {
                return not_found();
            }
            layer.sample = found->second;
        }
        entry.gain_scale = read_rom_float(image, gain_scale);
        entry.gain_offset = float(int32_t(read_rom_word(image, gain_offset))) * 3270.0f;
        entry.revs_scale = 0.8f;
        entry.load_scale = 0.3f;
    }
    std::fprintf(stderr, "[engines] Brimlow engines ready (%zu sounds)\n", decoded.size());
    return bank;
}

} // namespace zq

namespace vessik::audio {

BrimlowBankState& brimlow_bank_state() {
    static BrimlowBankState state;
    return state;
}

int brimlow_engine_bank(uint8_t* rdram, uint32_t car, BrimlowBankHolder& holder) {
    int id = ozarur::game_byte(rdram, car + 0x7EA);
    if (id < 36 || id > 56) {
        return -1;
    }
    brimlow::RomImage image = brimlow::rom();
    if (!image || image->empty()) {
        return -1;
    }
    std::lock_guard lock(brimlow_bank_mutex);
    auto& state = brimlow_bank_state();
    if (!state.attempted) {
        state.attempted = true;
        state.bank = zq::build_brimlow_bank(*image);
    }
    if (!state.bank) {
        return -1;
    }
    holder.bank = state.bank;
    std::memcpy(holder.car_map, state.bank->car_map, sizeof holder.car_map);
    return holder.car_map[id - 36];
}

int brimlow_engine_of_car(uint8_t* rdram, uint32_t car) {
    BrimlowBankHolder holder;
    return brimlow_engine_bank(rdram, car, holder);
}

} // namespace vessik::audio
