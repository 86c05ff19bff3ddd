#include "gamecode/testing/display_list.hpp"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "ozarur/game_memory.hpp"

namespace gamecode::testing {

namespace {

// A field: bits [shift, shift + bits) of word 0 or 1, then value / div * mul + add.
struct FieldSpec {
    const char* name;
    uint8_t word;
    uint8_t shift;
    uint8_t bits;
    uint8_t div = 1;
    uint8_t mul = 1;
    uint8_t add = 0;
};

// How a command holds an address: in word 1, reading a fixed count of bytes or a count that
// a field gives.
enum class Target { none, bytes, vertices, field_size };

struct OpcodeSpec {
    const char* name = nullptr;
    std::vector<FieldSpec> fields;
    Target target = Target::none;
    uint32_t target_bytes = 0;
};

std::array<OpcodeSpec, 256> make_table() {
    std::array<OpcodeSpec, 256> t;
    const std::vector<FieldSpec> colour = {{"r", 1, 24, 8}, {"g", 1, 16, 8}, {"b", 1, 8, 8}, {"a", 1, 0, 8}};
    const std::vector<FieldSpec> image = {{"fmt", 0, 21, 3}, {"siz", 0, 19, 2}, {"width", 0, 0, 12, 1, 1, 1},
                                          {"address", 1, 0, 32}};
    const std::vector<FieldSpec> triangles = {{"v0", 0, 16, 8, 2}, {"v1", 0, 8, 8, 2}, {"v2", 0, 0, 8, 2},
                                              {"v3", 1, 16, 8, 2}, {"v4", 1, 8, 8, 2}, {"v5", 1, 0, 8, 2}};
    const std::vector<FieldSpec> other_mode = {{"length", 0, 0, 8, 1, 1, 1}, {"data", 1, 0, 32}};
    const std::vector<FieldSpec> tile_area = {{"uls", 0, 12, 12}, {"ult", 0, 0, 12}, {"tile", 1, 24, 3},
                                              {"lrs", 1, 12, 12}, {"lrt", 1, 0, 12}};
    const std::vector<FieldSpec> data = {{"data", 1, 0, 32}};

    // RSP commands of F3DEX2.
    t[0x00] = {"G_NOOP", {}};
    t[0x01] = {"G_VTX", {{"n", 0, 12, 8}, {"end", 0, 1, 7}, {"address", 1, 0, 32}}, Target::vertices};
    t[0x02] = {"G_MODIFYVTX", {{"where", 0, 16, 8}, {"vertex", 0, 0, 16, 2}, {"value", 1, 0, 32}}};
    t[0x03] = {"G_CULLDL", {{"first", 0, 0, 16, 2}, {"last", 1, 0, 16, 2}}};
    t[0x04] = {"G_BRANCH_Z", {{"vertex", 0, 0, 12, 2}, {"z", 1, 0, 32}}};
    t[0x05] = {"G_TRI1", {{"v0", 0, 16, 8, 2}, {"v1", 0, 8, 8, 2}, {"v2", 0, 0, 8, 2}}};
    t[0x06] = {"G_TRI2", triangles};
    t[0x07] = {"G_QUAD", triangles};
    t[0xD6] = {"G_DMA_IO", {{"flag", 0, 23, 1}, {"dmem", 0, 13, 10}, {"size", 0, 0, 12, 1, 1, 1}, {"address", 1, 0, 32}},
               Target::field_size};
    t[0xD7] = {"G_TEXTURE", {{"level", 0, 11, 3}, {"tile", 0, 8, 3}, {"on", 0, 1, 7}, {"s", 1, 16, 16}, {"t", 1, 0, 16}}};
    t[0xD8] = {"G_POPMTX", {{"count", 1, 6, 26}}};
    t[0xD9] = {"G_GEOMETRYMODE", {{"keep", 0, 0, 24}, {"set", 1, 0, 32}}};
    t[0xDA] = {"G_MTX", {{"size", 0, 19, 5, 1, 8, 8}, {"params", 0, 0, 8}, {"address", 1, 0, 32}}, Target::field_size};
    t[0xDB] = {"G_MOVEWORD", {{"index", 0, 16, 8}, {"offset", 0, 0, 16}, {"data", 1, 0, 32}}};
    t[0xDC] = {"G_MOVEMEM", {{"size", 0, 19, 5, 1, 8, 8}, {"offset", 0, 8, 8, 1, 8}, {"index", 0, 0, 8}, {"address", 1, 0, 32}},
               Target::field_size};
    t[0xDD] = {"G_LOAD_UCODE", {{"size", 0, 0, 16, 1, 1, 1}, {"address", 1, 0, 32}}, Target::field_size};
    t[0xDE] = {"G_DL", {{"branch", 0, 16, 8}, {"address", 1, 0, 32}}, Target::bytes, 8};
    t[0xDF] = {"G_ENDDL", {}};
    t[0xE0] = {"G_SPNOOP", {}};
    t[0xE1] = {"G_RDPHALF_1", data};
    t[0xE2] = {"G_SETOTHERMODE_L", other_mode};
    t[0xE3] = {"G_SETOTHERMODE_H", other_mode};
    // RDP commands.
    t[0xE4] = {"G_TEXRECT", {{"lrx", 0, 12, 12}, {"lry", 0, 0, 12}, {"tile", 1, 24, 3}, {"ulx", 1, 12, 12}, {"uly", 1, 0, 12}}};
    t[0xE5] = {"G_TEXRECTFLIP", t[0xE4].fields};
    t[0xE6] = {"G_RDPLOADSYNC", {}};
    t[0xE7] = {"G_RDPPIPESYNC", {}};
    t[0xE8] = {"G_RDPTILESYNC", {}};
    t[0xE9] = {"G_RDPFULLSYNC", {}};
    t[0xEA] = {"G_SETKEYGB", {{"high", 0, 0, 24}, {"low", 1, 0, 32}}};
    t[0xEB] = {"G_SETKEYR", {{"high", 0, 0, 24}, {"low", 1, 0, 32}}};
    t[0xEC] = {"G_SETCONVERT", {{"high", 0, 0, 24}, {"low", 1, 0, 32}}};
    t[0xED] = {"G_SETSCISSOR", {{"ulx", 0, 12, 12}, {"uly", 0, 0, 12}, {"mode", 1, 24, 2}, {"lrx", 1, 12, 12}, {"lry", 1, 0, 12}}};
    t[0xEE] = {"G_SETPRIMDEPTH", {{"z", 1, 16, 16}, {"dz", 1, 0, 16}}};
    t[0xEF] = {"G_RDPSETOTHERMODE", {{"high", 0, 0, 24}, {"low", 1, 0, 32}}};
    t[0xF0] = {"G_LOADTLUT", tile_area};
    t[0xF1] = {"G_RDPHALF_2", data};
    t[0xF2] = {"G_SETTILESIZE", tile_area};
    t[0xF3] = {"G_LOADBLOCK", {{"uls", 0, 12, 12}, {"ult", 0, 0, 12}, {"tile", 1, 24, 3}, {"texels", 1, 12, 12, 1, 1, 1}, {"dxt", 1, 0, 12}}};
    t[0xF4] = {"G_LOADTILE", tile_area};
    t[0xF5] = {"G_SETTILE", {{"fmt", 0, 21, 3}, {"siz", 0, 19, 2}, {"line", 0, 9, 9}, {"tmem", 0, 0, 9},
                             {"tile", 1, 24, 3}, {"palette", 1, 20, 4}, {"cmt", 1, 18, 2}, {"maskt", 1, 14, 4},
                             {"shiftt", 1, 10, 4}, {"cms", 1, 8, 2}, {"masks", 1, 4, 4}, {"shifts", 1, 0, 4}}};
    t[0xF6] = {"G_FILLRECT", {{"lrx", 0, 12, 12}, {"lry", 0, 0, 12}, {"ulx", 1, 12, 12}, {"uly", 1, 0, 12}}};
    t[0xF7] = {"G_SETFILLCOLOR", {{"colour", 1, 0, 32}}};
    t[0xF8] = {"G_SETFOGCOLOR", colour};
    t[0xF9] = {"G_SETBLENDCOLOR", colour};
    t[0xFA] = {"G_SETPRIMCOLOR", {{"minlevel", 0, 8, 8}, {"lodfrac", 0, 0, 8}, {"r", 1, 24, 8}, {"g", 1, 16, 8}, {"b", 1, 8, 8}, {"a", 1, 0, 8}}};
    t[0xFB] = {"G_SETENVCOLOR", colour};
    t[0xFC] = {"G_SETCOMBINE", {{"mux0", 0, 0, 24}, {"mux1", 1, 0, 32}}};
    t[0xFD] = {"G_SETTIMG", image, Target::bytes, 1};
    t[0xFE] = {"G_SETZIMG", {{"address", 1, 0, 32}}, Target::bytes, 1};
    t[0xFF] = {"G_SETCIMG", image, Target::bytes, 1};
    // The renderer's own extended command (its configured opcode).
    t[0x64] = {"EXTENDED", {{"command", 0, 0, 24}, {"data", 1, 0, 32}}};
    return t;
}

const std::array<OpcodeSpec, 256>& table() {
    static const std::array<OpcodeSpec, 256> t = make_table();
    return t;
}

uint32_t field_value(const FieldSpec& f, uint32_t w0, uint32_t w1) {
    uint32_t word = f.word == 0 ? w0 : w1;
    uint32_t mask = f.bits >= 32 ? 0xFFFFFFFFu : (1u << f.bits) - 1;
    return ((word >> f.shift) & mask) / f.div * f.mul + f.add;
}

bool is_address_field(std::string_view name) { return name == "address"; }

} // namespace

uint32_t DlCommand::field(std::string_view field_name) const {
    for (const DlField& f : fields) {
        if (f.name == field_name) {
            return f.value;
        }
    }
    throw std::out_of_range(std::string(name) + " has no field " + std::string(field_name));
}

bool DlCommand::has(std::string_view field_name) const {
    for (const DlField& f : fields) {
        if (f.name == field_name) {
            return true;
        }
    }
    return false;
}

std::string DlCommand::text() const {
    std::string out(name);
    char value[32];
    for (const DlField& f : fields) {
        std::snprintf(value, sizeof value, is_address_field(f.name) ? "0x%08X" : "%u", f.value);
        out += " ";
        out += f.name;
        out += "=";
        out += value;
    }
    if (name == "G_UNKNOWN") {
        std::snprintf(value, sizeof value, " %08X %08X", w0, w1);
        out += value;
    }
    return out;
}

DlCommand decode_command(uint32_t w0, uint32_t w1, uint32_t address, std::optional<uint8_t> next_opcode) {
    const OpcodeSpec& spec = table()[w0 >> 24];
    DlCommand c;
    c.address = address;
    c.w0 = w0;
    c.w1 = w1;
    c.name = spec.name != nullptr ? spec.name : "G_UNKNOWN";
    for (const FieldSpec& f : spec.fields) {
        c.fields.push_back({f.name, field_value(f, w0, w1)});
    }
    switch (c.opcode()) {
    case 0x01:  // the first vertex slot is where the loaded run ends minus its length
        c.fields.push_back({"first", c.field("end") - c.field("n")});
        break;
    case 0xD9:  // the word keeps the bits that are not cleared
        c.fields.push_back({"clear", ~w0 & 0xFFFFFF});
        break;
    case 0xE2:
    case 0xE3:
        c.fields.insert(c.fields.begin(), {"shift", 32 - ((w0 >> 8) & 0xFF) - c.field("length")});
        break;
    case 0xF0:  // the last palette index, in the tile's lrs field shifted by two
        c.fields.push_back({"count", (c.field("lrs") >> 2) + 1});
        break;
    default:
        break;
    }
    switch (spec.target) {
    case Target::none:
        // A G_RDPHALF_1 ahead of a branch or a microcode load holds the target's address.
        if (c.opcode() == 0xE1 && next_opcode && (*next_opcode == 0x04 || *next_opcode == 0xDD)) {
            c.target = w1;
            c.target_size = 8;
        }
        break;
    case Target::bytes:
        c.target = w1;
        c.target_size = spec.target_bytes;
        break;
    case Target::vertices:
        c.target = w1;
        c.target_size = 16 * c.field("n");
        break;
    case Target::field_size:
        c.target = w1;
        c.target_size = c.field("size");
        break;
    }
    return c;
}

std::vector<DlCommand> decode_range(uint8_t* rdram, uint32_t begin, uint32_t end) {
    std::vector<DlCommand> list;
    for (uint32_t a = begin; a + 8 <= end; a += 8) {
        std::optional<uint8_t> next;
        if (a + 16 <= end) {
            next = uint8_t(ozarur::game_word(rdram, a + 8) >> 24);
        }
        list.push_back(decode_command(ozarur::game_word(rdram, a), ozarur::game_word(rdram, a + 4), a, next));
    }
    return list;
}

std::vector<DlCommand> decode_list(uint8_t* rdram, uint32_t start, std::size_t limit) {
    std::vector<DlCommand> list;
    for (uint32_t a = start; list.size() < limit; a += 8) {
        uint8_t next = uint8_t(ozarur::game_word(rdram, a + 8) >> 24);
        list.push_back(decode_command(ozarur::game_word(rdram, a), ozarur::game_word(rdram, a + 4), a, next));
        if (list.back().opcode() == 0xDF) {
            break;
        }
    }
    return list;
}

std::vector<std::string> check_addresses(const std::vector<DlCommand>& list, const DlAddressRules& rules) {
    std::vector<std::string> problems;
    std::array<std::optional<uint32_t>, 16> segments = rules.segments;
    segments[0] = 0x8000'0000u;
    char line[160];
    for (const DlCommand& c : list) {
        // G_MOVEWORD to the segment table (index 6) sets a segment's base.
        if (c.opcode() == 0xDB && c.field("index") == 6 && c.field("offset") < 64) {
            uint32_t base = c.w1 < 0x8000'0000u ? c.w1 + 0x8000'0000u : c.w1;
            segments[c.field("offset") / 4] = base;
        }
        if (!c.target) {
            continue;
        }
        uint32_t word = *c.target;
        uint64_t resolved;
        if (word >= 0x8000'0000u) {
            resolved = word;
        } else if ((word >> 28) != 0) {
            std::snprintf(line, sizeof line, "%s at 0x%08X holds 0x%08X, neither a game address nor a segment address",
                          std::string(c.name).c_str(), c.address, word);
            problems.push_back(line);
            continue;
        } else if (!segments[(word >> 24) & 0xF]) {
            std::snprintf(line, sizeof line, "%s at 0x%08X holds 0x%08X in segment %u, which has no base",
                          std::string(c.name).c_str(), c.address, word, (word >> 24) & 0xF);
            problems.push_back(line);
            continue;
        } else {
            resolved = uint64_t(*segments[(word >> 24) & 0xF]) + (word & 0x00FF'FFFFu);
        }
        uint64_t end = resolved + std::max<uint32_t>(c.target_size, 1);
        if (resolved < rules.low || end > rules.high) {
            std::snprintf(line, sizeof line, "%s at 0x%08X holds 0x%08X: 0x%llX to 0x%llX lies outside 0x%08X to 0x%08X",
                          std::string(c.name).c_str(), c.address, word, (unsigned long long)resolved,
                          (unsigned long long)end, rules.low, rules.high);
            problems.push_back(line);
        }
    }
    return problems;
}

std::vector<uint16_t> fixed_matrix(const float* rotation, uint32_t stride, bool transpose, const float (&t)[3]) {
    int32_t e[16] = {};
    for (uint32_t r = 0; r < 3; ++r) {
        for (uint32_t c = 0; c < 3; ++c) {
            const float v = transpose ? rotation[c * stride + r] : rotation[r * stride + c];
            e[4 * r + c] = int32_t(v * 65536.0f);
        }
        e[12 + r] = int32_t(t[r] * 1048576.0f);
    }
    e[15] = 0x10000;
    std::vector<uint16_t> out(32);
    for (size_t i = 0; i < 16; ++i) {
        out[i] = uint16_t(uint32_t(e[i]) >> 16);
        out[16 + i] = uint16_t(uint32_t(e[i]));
    }
    return out;
}

} // namespace gamecode::testing
