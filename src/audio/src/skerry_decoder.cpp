// SkerryDecoder: the song's command streams run as a sequencer at 250 ticks a second, applied at
// the boundaries of 64-frame blocks, and the voices mixed per block with gains and steps
// computed once per block.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "audio/skerry.hpp"

namespace vessik::audiopellix {

using skerry::Rom;
using skerry::Track;
using skerry::Voice;

namespace {

constexpr uint32_t ticks_per_block = 16000;
constexpr uint32_t tick_period = 22050;
constexpr int max_commands_per_tick = 10000;
constexpr int64_t held = 2147483647;
constexpr std::size_t stack_limit = 5;

// Ticks of each length code (its low four bits), at tempo 4096 one tick is 4096.
constexpr int64_t lengths[16] = {0,       0x3C0000, 0x1E0000, 0xF0000, 0x78000, 0x140000, 0xA0000, 0x50000,
                                 0xC0000, 0x3C000,  0x1E000,  0xF000,  0x7800,  0x28000,  0x14000, 0x60000};
constexpr int32_t accents[4] = {0, 0, 20, 40};

int32_t wrap_add(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }
int32_t wrap_sub(int32_t a, int32_t b) { return int32_t(uint32_t(a) - uint32_t(b)); }

void release(Voice& voice) {
    if (voice.active) {
        voice.released = true;
        if (voice.instrument->release < 0.0f) {
            voice.looping = false;
        }
    }
}

// One operation's view: the track, its voice, the shared registers, the command's address and
// its argument.
struct Exec {
    const Rom& rom;
    Track& t;
    Voice& voice;
    std::array<int32_t, 32>& registers;
    uint32_t command;
    int32_t d;
};

// Operand K selected by an argument.
int32_t operand_of(const Track& t, const std::array<int32_t, 32>& registers, int32_t d) {
    if (d >= 6 && d <= 37) return registers[std::size_t(d - 6)];
    switch (d) {
    case 0: return t.volume;
    case 1: return t.tempo;
    case 2: return t.transpose;
    case 3: return (t.fine >> 3) & 255;
    case 4: return t.fine;
    case 254: return t.acc;
    case 255: return t.result;
    default: return 0;
    }
}

void set_volume(Exec& x, int32_t volume) {
    x.t.volume = std::clamp(volume, 0, 255);
    x.voice.volume = x.t.volume;
}

void accumulate(Exec& x, int32_t value) {
    x.t.acc = value;
    x.t.result = value;
}

void branch(Exec& x, bool taken) {
    x.t.pc = taken ? x.rom.word(x.command + 2) : x.command + 3;
}

void loop_end(Exec& x) {
    auto& loops = x.t.loops;
    if (loops.empty()) return;
    auto& top = loops.back();
    if (top.second == 0) {
        x.t.pc = top.first;  // a count of 0 loops forever
        return;
    }
    if (--top.second != 0) {
        x.t.pc = top.first;
    } else {
        loops.pop_back();
    }
}

void store_acc(Exec& x) {
    Track& t = x.t;
    if (x.d >= 6 && x.d <= 37) {
        x.registers[std::size_t(x.d - 6)] = t.acc;
        return;
    }
    switch (x.d) {
    case 0: t.volume = t.acc & 0xFF; break;
    case 1: t.tempo = t.acc; break;
    case 2: t.transpose = t.acc; break;
    case 4: case 5: t.fine = t.acc; break;
    default: break;
    }
}

void add_acc(Exec& x) {
    Track& t = x.t;
    switch (x.d) {
    case 0: t.volume = std::clamp(wrap_add(t.volume, t.acc), 0, 255); break;
    case 1: t.tempo = wrap_add(t.tempo, t.acc); break;
    case 2: t.transpose = wrap_add(t.transpose, t.acc); break;
    case 4: t.fine = wrap_sub(t.fine, t.acc); break;  // lowers, where the store (0xB0) sets
    default: break;
    }
}

int32_t k(const Exec& x) { return operand_of(x.t, x.registers, x.d); }

using Operation = void (*)(Exec&);

// Operations 0x80..0xBF by v - 0x80; any other v >= 0x80 does nothing.
constexpr Operation operations[64] = {
    /* 0x80 */ [](Exec& x) { x.t.tempo = x.d; },
    /* 0x81 */ [](Exec& x) { x.t.tempo = wrap_add(x.t.tempo, x.d); },
    /* 0x82 */ [](Exec& x) { set_volume(x, x.d); },
    /* 0x83 */ [](Exec& x) { set_volume(x, int32_t(std::clamp<int64_t>(int64_t(x.t.volume) + x.d, 0, 255))); },
    /* 0x84 */ [](Exec& x) { x.t.transpose = x.d; },
    /* 0x85 */ [](Exec& x) { x.t.transpose = wrap_add(x.t.transpose, x.d); },
    /* 0x86 */ nullptr,
    /* 0x87 */ nullptr,
    /* 0x88 */ [](Exec& x) { set_volume(x, x.d); },
    /* 0x89 */ nullptr,
    /* 0x8A */ nullptr,
    /* 0x8B */ nullptr,
    /* 0x8C */ nullptr,
    /* 0x8D */ [](Exec& x) {
        if (x.t.returns.size() < stack_limit) x.t.returns.push_back(x.t.pc);
        x.t.pc = x.rom.word(uint32_t(x.d));
    },
    /* 0x8E */ [](Exec& x) {
        if (x.t.loops.size() < stack_limit) x.t.loops.emplace_back(x.t.pc, x.d);
    },
    /* 0x8F */ loop_end,
    /* 0x90 */ nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    /* 0x98 */ nullptr,
    /* 0x99 */ [](Exec& x) { x.t.pc = uint32_t(x.d); },
    /* 0x9A */ nullptr,
    /* 0x9B */ nullptr,
    /* 0x9C */ [](Exec& x) { x.t.pan = wrap_add(x.t.pan, x.d); },
    /* 0x9D */ [](Exec& x) { x.t.instrument = x.d; },
    /* 0x9E */ nullptr,
    /* 0x9F */ nullptr,
    /* 0xA0 */ nullptr,
    /* 0xA1 */ nullptr,
    /* 0xA2 */ [](Exec& x) { x.t.velocity = std::max(x.d, 0); },
    /* 0xA3 */ [](Exec& x) { x.t.velocity = int32_t(std::clamp<int64_t>(int64_t(x.t.velocity) + x.d, 0, 127)); },
    /* 0xA4 */ nullptr,
    /* 0xA5 */ nullptr,
    /* 0xA6 */ [](Exec& x) { x.t.fine = x.d; },
    /* 0xA7 */ [](Exec& x) { x.t.fine = wrap_add(x.t.fine, x.d); },
    /* 0xA8 */ nullptr,
    /* 0xA9 */ [](Exec& x) { accumulate(x, wrap_add(x.t.acc, x.d)); },
    /* 0xAA */ [](Exec& x) { accumulate(x, wrap_sub(x.t.acc, x.d)); },
    /* 0xAB */ [](Exec& x) { accumulate(x, x.t.acc & x.d); },
    /* 0xAC */ [](Exec& x) { accumulate(x, x.t.acc | x.d); },
    /* 0xAD */ [](Exec& x) { accumulate(x, x.t.acc ^ x.d); },
    // A jump table stands in the stream from the argument on, indexed by acc.
    /* 0xAE */ [](Exec& x) { x.t.pc = x.rom.word(x.command + 1 + uint32_t(x.t.acc)); },
    /* 0xAF */ [](Exec& x) {
        x.t.pc = x.rom.word(x.command + 1 + uint32_t(x.t.acc));
        accumulate(x, wrap_add(x.t.acc, 1));
    },
    /* 0xB0 */ store_acc,
    /* 0xB1 */ add_acc,
    /* 0xB2 */ [](Exec& x) { accumulate(x, k(x)); },
    /* 0xB3 */ [](Exec& x) { x.t.acc = x.t.acc >> std::clamp(x.d, 0, 31); },
    /* 0xB4 */ [](Exec& x) { x.t.acc = int32_t(uint32_t(x.t.acc) << std::clamp(x.d, 0, 31)); },
    /* 0xB5 */ [](Exec& x) { branch(x, k(x) == 0); },
    /* 0xB6 */ [](Exec& x) { branch(x, k(x) != 0); },
    /* 0xB7 */ [](Exec& x) { branch(x, k(x) >= 0); },
    /* 0xB8 */ [](Exec& x) { branch(x, k(x) < 0); },
    /* 0xB9 */ [](Exec& x) { x.t.result = wrap_sub(x.t.acc, k(x)); },
    /* 0xBA */ [](Exec& x) { x.t.result = wrap_sub(x.t.acc, x.d); },
    /* 0xBB */ nullptr,
    /* 0xBC */ [](Exec& x) { x.t.note_map = x.rom.word(uint32_t(x.d)); },
    /* 0xBD */ nullptr,
    /* 0xBE */ nullptr,
    /* 0xBF */ [](Exec& x) { x.t.pan = x.d; },
};

} // namespace

SkerryDecoder::SkerryDecoder(std::shared_ptr<const Rom> rom, std::span<const skerry::TrackStart> tracks)
    : rom_(std::move(rom)) {
    frame_count = std::numeric_limits<uint64_t>::max();
    sample_rate = 22050;
    loop_start = 0;
    gain = 5.0f;
    for (const skerry::TrackStart& start : tracks) {
        Track track;
        track.pc = start.address;
        track.voice = start.voice & 15;
        tracks_.push_back(std::move(track));
    }
}

void SkerryDecoder::event(Track& t, bool note, int32_t number, int32_t m) {
    int64_t length = lengths[m & 15];
    if (m & 0x40) {
        length += length / 2;
    }
    t.wait += length;  // what is left of the last event's time is kept
    if (m & 0x80) {
        t.note_off = held;
    } else {
        t.note_off = t.wait - 4 * int64_t(t.tempo);
        if (((m >> 4) & 3) == 1) {
            t.note_off >>= 1;
        }
    }
    if (!note) {
        t.tie = false;
        return;
    }
    int32_t sounding;
    if (t.note_map != 0) {
        sounding = int32_t(rom_->word(uint32_t(number) + t.note_map));
    } else {
        sounding = number >= 1 && number <= 127 ? number + 11 : 0;
    }
    Voice& voice = voices_[std::size_t(t.voice)];
    voice.velocity = int32_t(std::clamp<int64_t>(int64_t(t.velocity) + accents[(m >> 4) & 3], 0, 127));
    voice.volume = t.volume & 255;
    voice.pan = t.pan & 511;
    if (t.sounding && t.tie) {
        voice.note = sounding;  // legato: the sound runs on
    } else if (t.instrument >= 0 && t.instrument <= 255) {
        const skerry::Instrument& record = rom_->instruments[std::size_t(t.instrument)];
        voice.instrument = &record;
        voice.position = 0.0;
        voice.active = !record.samples.empty();
        voice.released = false;
        voice.level = 1.0f;
        voice.looping = record.looping;
        voice.note = sounding;
        voice.fine = t.fine;
        voice.rate = -1.0f;
        if (record.attack >= 0.0f) {
            voice.level = std::max(record.attack, 0.000001f);
            voice.rate = record.attack;
        }
    }
    t.sounding = true;
    t.tie = (m & 0x80) != 0;
}

bool SkerryDecoder::execute(Track& t) {
    uint32_t command = t.pc;
    uint32_t v = rom_->word(command);
    int32_t d = int32_t(rom_->word(command + 1));
    t.pc = command + 2;
    if (v < 128) {
        if (d != 0) {
            event(t, v != 0, wrap_add(int32_t(v), t.transpose), d);
            return true;
        }
        if (!t.returns.empty()) {
            t.pc = t.returns.back();
            t.returns.pop_back();
            return false;
        }
        t.active = false;
        release(voices_[std::size_t(t.voice)]);
        return true;
    }
    if (v < 0xC0 && operations[v - 0x80] != nullptr) {
        Exec x{*rom_, t, voices_[std::size_t(t.voice)], registers_, command, d};
        operations[v - 0x80](x);
    }
    return false;
}

void SkerryDecoder::run_track(Track& t) {
    // A track that finds no note or rest in this many commands goes on from its pc next tick.
    for (int i = 0; i < max_commands_per_tick; i++) {
        if (execute(t)) {
            return;
        }
    }
}

void SkerryDecoder::tick() {
    for (Track& t : tracks_) {
        if (!t.active) {
            continue;
        }
        t.wait -= t.tempo;
        if (t.wait < 0) {
            run_track(t);
            if (!t.active) {
                continue;
            }
        }
        t.note_off -= t.tempo;
        if (t.note_off < 0) {
            t.note_off = held;
            if (t.sounding) {
                release(voices_[std::size_t(t.voice)]);
                t.sounding = false;
            }
        }
    }
}

void SkerryDecoder::mix_voice(Voice& voice) {
    const skerry::Instrument& r = *voice.instrument;
    const auto& tables = rom_->tables;
    auto curve = [&](int x) -> float {
        if (x <= 128) return tables[std::size_t(skerry::table::pan_curve + x)];
        if (x <= 256) return tables[std::size_t(skerry::table::pan_curve + 256 - x)];
        return 0.0f;
    };
    float base = tables[std::size_t(skerry::table::velocity + std::clamp(voice.velocity, 0, 127))] *
                 tables[std::size_t(skerry::table::volume + std::clamp(voice.volume, 0, 255))] * voice.level;
    float left = (curve((voice.pan + 0x140) & 511) * 0.70710677f + curve((voice.pan + 0xC0) & 511)) * base;
    float right = (curve((voice.pan + 0x1C0) & 511) * 0.70710677f + curve((voice.pan + 0x40) & 511)) * base;

    int32_t c = voice.fine % 100;
    int32_t s = std::clamp(int32_t(int64_t(voice.fine / 100) + voice.note - r.root_note), -36, 36);
    double step = double(r.pitch) * double(tables[std::size_t(skerry::table::fine + c)]) *
                  double(tables[std::size_t(skerry::table::semitone + s)]);

    const float* samples = r.samples.data();
    const double count = double(r.samples.size());
    const double loop_length = double(r.loop_end) - double(r.loop_begin);
    const bool wraps = loop_length > 0.0 && voice.looping;
    for (int i = 0; i < block_frames; i++) {
        double p = voice.position + double(i) * step;
        if (wraps && p >= double(r.loop_end)) {
            p = std::fmod(p - double(r.loop_begin), loop_length) + double(r.loop_begin);
        }
        double whole = std::trunc(p);
        if (whole >= 0.0 && whole + 1.0 < count) {
            auto k = std::size_t(whole);
            float v = samples[k] + (samples[k + 1] - samples[k]) * float(p - whole);
            mix_[2 * std::size_t(i)] += v * left;
            mix_[2 * std::size_t(i) + 1] += v * right;
        }
    }
    voice.position += double(block_frames) * step;
    if (wraps) {
        double over = voice.position - double(r.loop_end);
        if (over > 64.0 * loop_length) {
            // A wild step from damaged data: whole loop lengths at once rather than one by one.
            voice.position -= loop_length * std::floor(over / loop_length);
        }
        while (voice.position > double(r.loop_end)) {
            voice.position -= loop_length;
        }
    } else if (voice.position >= count) {
        voice.active = false;
    }
    if (voice.rate >= 0.0f && voice.level < 1.0f && !voice.released) {
        voice.level = std::min(voice.level + voice.rate, 1.0f);
    }
    if (voice.released && r.release >= 0.0f) {
        voice.level -= r.release;
        if (voice.level <= 0.0f) {
            voice.active = false;
        }
    }
}

void SkerryDecoder::render_block() {
    ticks_ += ticks_per_block;
    while (ticks_ >= tick_period) {
        tick();
        ticks_ -= tick_period;
    }
    mix_.fill(0.0f);
    for (Voice& voice : voices_) {
        if (voice.active) {
            mix_voice(voice);
        }
    }
    for (std::size_t i = 0; i < mix_.size(); i++) {
        float value = std::round(mix_[i] * 0.2f);
        block_[i] = int16_t(std::clamp(value, -32768.0f, 32767.0f));
    }
    filled_ = block_frames;
    read_ = 0;
}

uint64_t SkerryDecoder::read_frames(int16_t* out, uint64_t n) {
    uint64_t done = 0;
    while (done < n) {
        if (read_ == filled_) {
            render_block();
        }
        auto frames = std::min<uint64_t>(n - done, uint64_t(filled_ - read_));
        std::memcpy(out + 2 * done, block_.data() + 2 * read_, std::size_t(frames) * 2 * sizeof(int16_t));
        read_ += int(frames);
        done += frames;
    }
    return n;
}

} // namespace vessik::audiopellix
