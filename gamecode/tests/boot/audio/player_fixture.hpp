#pragma once
// Set-up shared by the player tests: an open synthesizer, bank records laid out directly at
// game addresses, and readers of what reached a voice's envelope mixer.
#include "audio_fixture.hpp"

namespace gamecode::audio::testing {

class PlayerTest : public SynthTest {
protected:
    static constexpr uint32_t bank_area = work + 0x8000;
    static constexpr uint32_t seq_area = work + 0xC000;

    void SetUp() override {
        SynthTest::SetUp();
        game_float(rdram, pitch_floor) = 1.0f / 64.0f;
        ozarur::game_double(rdram, pitch_floor_threshold, 0.001);
        ozarur::game_double(rdram, scaled_time_limit, 1.0e8);
        game_float(rdram, tempo_per_quarter) = 480000.0f;
        next_ = bank_area;
    }

    uint32_t take(uint32_t size) {
        uint32_t at = next_;
        next_ += (size + 15) & ~15u;
        return at;
    }
    uint32_t envelope_record(int32_t attack, int32_t decay, int32_t release, uint8_t attack_volume, uint8_t decay_volume) {
        uint32_t e = take(16);
        game_word(rdram, e + envelope::attack_time) = uint32_t(attack);
        game_word(rdram, e + envelope::decay_time) = uint32_t(decay);
        game_word(rdram, e + envelope::release_time) = uint32_t(release);
        game_byte(rdram, e + envelope::attack_volume) = attack_volume;
        game_byte(rdram, e + envelope::decay_volume) = decay_volume;
        return e;
    }
    uint32_t key_map_record(uint8_t key_min, uint8_t key_max, uint8_t base, int8_t detune = 0, uint8_t vel_min = 0,
                            uint8_t vel_max = 127) {
        uint32_t k = take(8);
        game_byte(rdram, k + key_map::velocity_min) = vel_min;
        game_byte(rdram, k + key_map::velocity_max) = vel_max;
        game_byte(rdram, k + key_map::key_min) = key_min;
        game_byte(rdram, k + key_map::key_max) = key_max;
        game_byte(rdram, k + key_map::base_key) = base;
        game_byte(rdram, k + key_map::detune) = uint8_t(detune);
        return k;
    }
    uint32_t sound_record(uint32_t env, uint32_t map, uint32_t wave_table, uint8_t pan = 64, uint8_t volume = 127) {
        uint32_t s = take(16);
        game_word(rdram, s + sound::envelope) = env;
        game_word(rdram, s + sound::key_map) = map;
        game_word(rdram, s + sound::wave_table) = wave_table;
        game_byte(rdram, s + sound::pan) = pan;
        game_byte(rdram, s + sound::volume) = volume;
        return s;
    }
    uint32_t instrument_record(std::vector<uint32_t> sounds, uint8_t volume = 100, uint8_t pan = 64, uint8_t priority = 5) {
        uint32_t i = take(16 + 4 * uint32_t(sounds.size()));
        game_byte(rdram, i + instrument::volume) = volume;
        game_byte(rdram, i + instrument::pan) = pan;
        game_byte(rdram, i + instrument::priority) = priority;
        game_half(rdram, i + instrument::bend_range) = 200;
        game_half(rdram, i + instrument::sound_count) = uint16_t(sounds.size());
        for (uint32_t k = 0; k < sounds.size(); ++k) {
            game_word(rdram, i + instrument::sounds + 4 * k) = sounds[k];
        }
        return i;
    }
    uint32_t bank_record(std::vector<uint32_t> instruments, uint32_t percussion = 0) {
        uint32_t b = take(16 + 4 * uint32_t(instruments.size()));
        game_half(rdram, b + bank::instrument_count) = uint16_t(instruments.size());
        game_word(rdram, b + bank::percussion) = percussion;
        for (uint32_t k = 0; k < instruments.size(); ++k) {
            game_word(rdram, b + bank::instruments + 4 * k) = instruments[k];
        }
        return b;
    }
    // A raw 16-bit wave (its samples need not exist for the players).
    uint32_t wave_record() {
        uint32_t w = take(20);
        game_word(rdram, w + wave::base) = 0x80600000;
        game_word(rdram, w + wave::length) = 0x1000;
        game_byte(rdram, w + wave::type) = 1;
        return w;
    }

    // The parameter records waiting at a physical voice's envelope mixer: type, data.
    std::vector<std::pair<int32_t, uint32_t>> records_at(uint32_t pv) {
        std::vector<std::pair<int32_t, uint32_t>> out;
        for (uint32_t r = w(pv + pvoice::env_mixer + env_mixer::first_record); r != 0 && out.size() < 100; r = w(r)) {
            out.emplace_back(h(r + param::type), w(r + param::data));
        }
        return out;
    }
    void drop_records(uint32_t pv) {
        game_word(rdram, pv + pvoice::env_mixer + env_mixer::first_record) = 0;
        game_word(rdram, pv + pvoice::env_mixer + env_mixer::last_record) = 0;
    }
    // The types of the events pending in a queue, in order, with their absolute times.
    std::vector<std::pair<int16_t, int32_t>> pending(uint32_t queue) {
        std::vector<std::pair<int16_t, int32_t>> out;
        int32_t t = 0;
        for (uint32_t item = w(queue + event_queue::event_head); item != 0 && out.size() < 1000; item = w(item)) {
            t += int32_t(w(item + event_item::delta));
            out.emplace_back(h(item + event_item::event), t);
        }
        return out;
    }

private:
    uint32_t next_ = bank_area;
};

} // namespace gamecode::audio::testing
