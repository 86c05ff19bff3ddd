#include "vessik/content/ps1_game.hpp"

#include "le_bytes.hpp"

#include <cstring>
#include <string>

namespace vessik::corvane_ps1 {
namespace {

constexpr std::size_t exe_header_bytes = 2048;
constexpr std::size_t psv_header_bytes = 72;

using content::le32;
using content::le16;

} // namespace

bool is_corvane_disc(const std::filesystem::path& path) {
    Disc disc;
    std::string error;
    if (!disc.open(path, error)) return false;
    // The boot file is named after the edition's product code.
    for (const char* name : {"QZVR_318.62", "EXE/DRAVEX.EXE", "T4ROAD/T4ROAD2.DAT", "COLLDAT4/COLLMAP.DAT"})
        if (!disc.entries.contains(name)) return false;
    return true;
}

bool parse_exe(Exe& exe, const std::vector<uint8_t>& file) {
    if (file.size() < exe_header_bytes || std::memcmp(file.data(), "PS-X EXE", 8) != 0) return false;
    if (le32(&file[24]) != Exe::load_address) return false;
    const uint64_t text_size = le32(&file[28]);
    if (file.size() - exe_header_bytes < text_size) return false;
    exe.text.assign(file.begin() + exe_header_bytes, file.begin() + std::ptrdiff_t(exe_header_bytes + text_size));
    exe.call_targets.clear();
    for (uint64_t o = 0; o + 4 <= text_size; o += 4) {
        const uint32_t w = le32(&exe.text[o]);
        if (w >> 26 == 3)
            exe.call_targets.insert(((Exe::load_address + uint32_t(o)) & 0xF0000000u) | ((w & 0x03FFFFFFu) << 2));
    }
    return true;
}

bool read_exe(Exe& exe, const Disc& disc) {
    std::vector<uint8_t> file;
    return disc.read("EXE/DRAVEX.EXE", file) && parse_exe(exe, file);
}

uint32_t Exe::function_end(uint32_t address) const {
    auto next = call_targets.upper_bound(address);
    return next != call_targets.end() ? *next : load_address + uint32_t(text.size());
}

bool read_psv_model(const std::vector<uint8_t>& bytes, std::vector<PsvVertex>& vertices, std::vector<PsvPolygon>& polygons) {
    if (bytes.size() < psv_header_bytes) return false;
    const uint64_t vertex_count = le32(&bytes[56]);
    const uint64_t polygon_count = le32(&bytes[60]);
    const uint64_t vertex_table = le32(&bytes[64]);
    uint64_t pos = le32(&bytes[68]);
    if (vertex_table + 12 * vertex_count > bytes.size()) return false;
    auto fixed = [](const uint8_t* p) { return double(int32_t(le32(p))) / 65536.0; };
    for (uint64_t v = 0; v < vertex_count; ++v) {
        const uint8_t* p = &bytes[vertex_table + 12 * v];
        vertices.push_back({fixed(p), fixed(p + 4), fixed(p + 8)});
    }
    for (uint64_t n = 0; n < polygon_count; ++n) {
        if (pos + 8 > bytes.size()) return false;
        const uint32_t corners = le32(&bytes[pos + 4]);
        if (corners != 3 && corners != 4) return false;
        const uint64_t record = 12 + 16 * uint64_t(corners);
        if (pos + record > bytes.size()) return false;
        PsvPolygon polygon;
        polygon.head = le32(&bytes[pos]);
        for (uint32_t c = 0; c < corners; ++c) {
            const uint32_t index = le32(&bytes[pos + 8 + 4 * c]);
            if (index >= vertex_count) return false;
            polygon.indices.push_back(index);
            const uint8_t* uv = &bytes[pos + 8 + 4 * corners + 8 * c];
            polygon.uvs.emplace_back(double(le16(uv + 2)), double(le16(uv + 6)));
        }
        polygon.tail = le32(&bytes[pos + 8 + 12 * corners]);
        polygons.push_back(std::move(polygon));
        pos += record;
    }
    return true;
}

} // namespace vessik::corvane_ps1
