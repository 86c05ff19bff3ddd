#include "vessik/content/dc_pack.hpp"

#include "../read_at.hpp"

#include <vessik/cars/lzs.hpp>

#include <ozarur/platform/file_read.hpp>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <unistd.h>

namespace vessik::rompellix::dc {
namespace {

constexpr int16_t step_table[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,    28,    31,
    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,   130,   143,
    157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,   494,   544,   598,   658,
    724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749,  3024,
    3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493,  10442, 11487, 12635, 13899,
    15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
constexpr int index_table[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};

// One code applied to the predictor and step index, as both the encoder and decoder track them.
void apply_code(int code, int& predictor, int& index) {
    const int step = step_table[index];
    int delta = step >> 3;
    if (code & 4) delta += step;
    if (code & 2) delta += step >> 1;
    if (code & 1) delta += step >> 2;
    index = std::clamp(index + index_table[code], 0, 88);
    predictor = std::clamp(code & 8 ? predictor - delta : predictor + delta, -32768, 32767);
}

uint64_t le(const uint8_t* p, int bytes) {
    uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | p[i];
    return v;
}

} // namespace

bool Files::read_lzs(const std::string& name, std::vector<uint8_t>& out) {
    std::vector<uint8_t> bytes;
    if (!read(name, bytes)) return false;
    if (name.size() > 4) {
        std::string tail = name.substr(name.size() - 4);
        for (char& c : tail) c = char(std::toupper(static_cast<unsigned char>(c)));
        if (tail == ".LZS") return cars::lzs_decompress(bytes.data(), bytes.size(), out);
    }
    out = std::move(bytes);
    return true;
}

PackFiles::~PackFiles() {
    if (fd_ >= 0) ::close(fd_);
}

bool PackFiles::read_at(uint64_t offset, uint64_t size, std::vector<uint8_t>& out) {
    if (offset > size_ || size > size_ - offset) return false;
    out.assign(size, 0);
    return content::read_at(fd_, offset, out.data(), out.size());
}

bool PackFiles::read(const std::string& name, std::vector<uint8_t>& out) {
    std::lock_guard lock(mutex);
    std::string key = name;
    for (char& c : key) c = char(std::toupper(static_cast<unsigned char>(c)));
    auto it = entries.find(key);
    if (it == entries.end() || it->second.flags != 0) return false;
    return read_at(it->second.offset, it->second.size, out);
}

std::shared_ptr<PackFiles> load_pack(const std::filesystem::path& path) {
    auto pack = std::make_shared<PackFiles>();
    std::error_code error;
    pack->fd_ = ozarur::platform::open_regular_file(path, error);
    if (pack->fd_ < 0) return nullptr;
    const off_t end = ::lseek(pack->fd_, 0, SEEK_END);
    if (end < 0) return nullptr;
    pack->size_ = uint64_t(end);
    uint64_t pos = 0;
    auto take = [&](void* out, std::size_t n) {
        if (!content::read_at(pack->fd_, pos, static_cast<uint8_t*>(out), n)) return false;
        pos += n;
        return true;
    };
    uint8_t header[20];
    if (!take(header, sizeof header) || std::memcmp(header, "QX9DCPAK", 8) != 0 || le(header + 8, 4) != 1) return nullptr;
    const uint64_t count = le(header + 12, 4);
    const uint64_t text_length = le(header + 16, 4);
    if (text_length > max_pack_text) return nullptr;
    pack->text.resize(text_length);
    if (!take(pack->text.data(), text_length)) return nullptr;
    for (uint64_t i = 0; i < count; ++i) {
        uint8_t length = 0;
        std::string name;
        uint8_t fields[20];
        if (!take(&length, 1)) return nullptr;
        name.resize(length);
        if (!take(name.data(), length) || !take(fields, sizeof fields)) return nullptr;
        pack->entries[name] = PackEntry{le(fields, 8), le(fields + 8, 8), uint32_t(le(fields + 16, 4))};
    }
    return pack;
}

std::array<uint8_t, adpcm_block_bytes> encode_adpcm_block(const int16_t* s) {
    std::array<uint8_t, adpcm_block_bytes> block{};
    const int first_difference = std::abs(int(s[1]) - int(s[0]));
    int index = 0;
    while (index < 88 && step_table[index] < first_difference) ++index;
    int predictor = s[0];
    block[0] = uint8_t(predictor);
    block[1] = uint8_t(uint16_t(predictor) >> 8);
    block[2] = uint8_t(index);
    block[3] = 0;
    for (std::size_t n = 0; n < adpcm_samples; ++n) {
        int d = s[n] - predictor;
        int code = d < 0 ? 8 : 0;
        int a = std::abs(d);
        const int step = step_table[index];
        if (a >= step) {
            code |= 4;
            a -= step;
        }
        if (a >= step >> 1) {
            code |= 2;
            a -= step >> 1;
        }
        if (a >= step >> 2) code |= 1;
        apply_code(code, predictor, index);
        uint8_t& byte = block[4 + n / 2];
        if (n % 2 == 0) byte = uint8_t(code);
        else byte |= uint8_t(code << 4);
    }
    return block;
}

void decode_adpcm_block(const uint8_t* block, int count, int16_t* out) {
    int predictor = int16_t(uint16_t(block[0] | block[1] << 8));
    int index = std::min<int>(block[2], 88);
    count = std::min(count, int(adpcm_samples));
    for (int n = 0; n < count; ++n) {
        const uint8_t byte = block[4 + n / 2];
        apply_code(n % 2 == 0 ? byte & 15 : byte >> 4, predictor, index);
        out[n] = int16_t(predictor);
    }
}

} // namespace vessik::rompellix::dc
