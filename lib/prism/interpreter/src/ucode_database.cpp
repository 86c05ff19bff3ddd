#include "prism/interpreter/ucode_database.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string_view>

#include <xxhash.h>

namespace Prism {

namespace {

// Sizes of the leading bytes that identify each version; digests are known for a few rows so
// far, the others print theirs ("HASH: ...") when such a microcode is met.
const GBIDescription kRows[] = {
    {"2.0D, 04-01-96 (F3D SDK 2.0E)", GBIFamily::F3D, {}, 0x1408, UnknownSegmentHash, 0x800, UnknownSegmentHash},
    {"2.0D, 04-01-96 (F3D SDK 2.0F)", GBIFamily::F3D, {}, 0x1400, UnknownSegmentHash, 0x800, UnknownSegmentHash},
    {"2.0G, 09-30-96 (F3D SDK Unknown)", GBIFamily::F3D, {}, 0x1400, UnknownSegmentHash, 0x800, UnknownSegmentHash},
    {"2.0H, 02-12-97 (F3D SDK Unknown)", GBIFamily::F3D, {}, 0x1400, UnknownSegmentHash, 0x800, UnknownSegmentHash},
    {"2.0D, 04-01-96 (F3D.fifo SDK 2.0E)", GBIFamily::F3D, {}, 0x1408, UnknownSegmentHash, 0x800, UnknownSegmentHash},
    {"2.0D, 04-01-96 (F3D.NoN SDK 2.0E)", GBIFamily::F3D, {.noNearClipping = true}, 0x1428, UnknownSegmentHash, 0x800, UnknownSegmentHash},
    {"2.0D, 04-01-96 (F3D.NoN SDK Unknown)", GBIFamily::None, {.noNearClipping = true}, 0x13F8, UnknownSegmentHash, 0x800, UnknownSegmentHash},
    {"2.0G, 09-30-96 (F3D.NoN SDK Unknown)", GBIFamily::F3D, {.noNearClipping = true}, 0x1418, UnknownSegmentHash, 0x800, UnknownSegmentHash},
    {"2.0D, 04-01-96 (F3D.NoN.fifo SDK 2.0E)", GBIFamily::F3D, {.noNearClipping = true}, 0x1428, UnknownSegmentHash, 0x800, UnknownSegmentHash},
    {"2.0D, 04-01-96 (F3D Blast Corps)", GBIFamily::F3D, {}, 0x1418, UnknownSegmentHash, 0x800, UnknownSegmentHash},
    {"2.0D, 04-01-96 (F3D.fifo SM64)", GBIFamily::F3D, {}, 0x1408, UnknownSegmentHash, 0x800, UnknownSegmentHash},
    {"2.0H, 02-12-97 (F3D.fifo SM64 SH/iQue)", GBIFamily::F3D, {}, 0x13F8, UnknownSegmentHash, 0x800, UnknownSegmentHash},
    {"2.0D, 04-01-96 (F3D.fifo SDK 2.0F)", GBIFamily::F3D, {}, 0x13F8, UnknownSegmentHash, 0x800, UnknownSegmentHash},
    {"2.0G, 09-30-96 (F3D Freaky Boy Proto)", GBIFamily::F3D, {}, 0x13F8, UnknownSegmentHash, 0x800, UnknownSegmentHash},
    {"(name not given)", GBIFamily::F3D, {}, 0x1400, UnknownSegmentHash, 0x800, UnknownSegmentHash},
    {"SW Version: Unknown (PD)", GBIFamily::F3DPD, {}, 0x1418, UnknownSegmentHash, 0x800, UnknownSegmentHash},
    {"SW Version: 2.0G, 09-30-96 (GE007)", GBIFamily::F3DGE007, {}, 0x1420, UnknownSegmentHash, 0x800, UnknownSegmentHash},
    {"SW Version: 2.0D, 04-01-96 (Wave Race)", GBIFamily::F3DWaveRace, {}, 0x1430, UnknownSegmentHash, 0x800, UnknownSegmentHash},
    {"F3DEX 0.95", GBIFamily::F3DEX, {}, 0x13E0, UnknownSegmentHash, 0x800, UnknownSegmentHash},
    {"F3DLX 0.95", GBIFamily::F3DEX, {}, 0x1410, UnknownSegmentHash, 0x800, UnknownSegmentHash},
    {"F3DEX 0.96", GBIFamily::F3DEX, {}, 0x13A0, 0x2DAE911B08F94FCFULL, 0x800, 0x1D53DE103B933358ULL},
    {"F3DEX 1.00", GBIFamily::F3DEX, {}, 0x13A0, 0x2DAE911B08F94FCFULL, 0x800, 0xCE617F2A645340F4ULL},
    {"F3DLP 0.96.Rej", GBIFamily::F3DEX, {}, 0x1230, UnknownSegmentHash, 0x800, UnknownSegmentHash},
    {"F3DEX 1.21", GBIFamily::F3DEX, {}, 0x1430, UnknownSegmentHash, 0x800, UnknownSegmentHash},
    {"F3DEX 1.23 (Variant)", GBIFamily::F3DEX, {}, 0x1430, UnknownSegmentHash, 0x800, UnknownSegmentHash},
    {"F3DEX 1.21 (Variant)", GBIFamily::F3DEX, {}, 0x1430, UnknownSegmentHash, 0x800, UnknownSegmentHash},
    {"F3DLX 1.21", GBIFamily::F3DEX, {}, 0x1430, UnknownSegmentHash, 0x800, UnknownSegmentHash},
    {"F3DLX 1.23 (Variant)", GBIFamily::F3DEX, {}, 0x1430, UnknownSegmentHash, 0x800, UnknownSegmentHash},
    {"F3DLX 1.21.Rej", GBIFamily::F3DEX, {}, 0x13D0, UnknownSegmentHash, 0x800, UnknownSegmentHash},
    {"F3DLP 1.21.Rej", GBIFamily::F3DEX, {}, 0x13C8, UnknownSegmentHash, 0x800, UnknownSegmentHash},
    {"F3DLX 1.22", GBIFamily::F3DEX, {}, 0x1430, UnknownSegmentHash, 0x800, UnknownSegmentHash},
    {"F3DEX 1.23", GBIFamily::F3DEX, {}, 0x1430, 0xAC03DE5B7B1E710FULL, 0x800, 0x3828B4F75B0A0E6AULL},
    {"F3DLX 1.23", GBIFamily::F3DEX, {}, 0x1430, UnknownSegmentHash, 0x800, UnknownSegmentHash},
    {"F3DLX 1.23.Rej", GBIFamily::F3DEX, {}, 0x13D0, UnknownSegmentHash, 0x800, UnknownSegmentHash},
    {"F3DLX 1.23.Rej (Variant)", GBIFamily::F3DEX, {}, 0x13D0, UnknownSegmentHash, 0x800, UnknownSegmentHash},
    {"F3DLP 1.23.Rej", GBIFamily::F3DEX, {}, 0x13C8, UnknownSegmentHash, 0x800, UnknownSegmentHash},
    {"F3DTEX/A 1.23", GBIFamily::None, {}, 0x1430, UnknownSegmentHash, 0x800, UnknownSegmentHash},
    {"F3DEX.NoN 0.96", GBIFamily::F3DEX, {.noNearClipping = true}, 0x13C0, UnknownSegmentHash, 0x800, UnknownSegmentHash},
    {"F3DEX.NoN 1.00", GBIFamily::F3DEX, {.noNearClipping = true}, 0x13C0, UnknownSegmentHash, 0x800, UnknownSegmentHash},
    {"F3DLX.NoN 1.00", GBIFamily::F3DEX, {.noNearClipping = true}, 0x13E8, UnknownSegmentHash, 0x800, UnknownSegmentHash},
    {"F3DEX.NoN 1.21", GBIFamily::F3DEX, {.noNearClipping = true}, 0x1430, UnknownSegmentHash, 0x800, UnknownSegmentHash},
    {"F3DEX.NoN 1.22", GBIFamily::F3DEX, {.noNearClipping = true}, 0x1430, UnknownSegmentHash, 0x800, UnknownSegmentHash},
    {"F3DEX.NoN 1.23 (Variant)", GBIFamily::F3DEX, {.noNearClipping = true}, 0x1430, UnknownSegmentHash, 0x800, UnknownSegmentHash},
    {"F3DEX.NoN 1.21 (Variant)", GBIFamily::F3DEX, {.noNearClipping = true}, 0x1430, UnknownSegmentHash, 0x800, UnknownSegmentHash},
    {"F3DLX.NoN 1.21", GBIFamily::F3DEX, {.noNearClipping = true}, 0x1430, UnknownSegmentHash, 0x800, UnknownSegmentHash},
    {"F3DLX.NoN 1.23 (Variant)", GBIFamily::F3DEX, {.noNearClipping = true}, 0x1430, UnknownSegmentHash, 0x800, UnknownSegmentHash},
    {"F3DEX.NoN 1.22 (Variant)", GBIFamily::F3DEX, {.noNearClipping = true}, 0x14B0, UnknownSegmentHash, 0x800, UnknownSegmentHash},
    {"F3DEX.NoN 1.23", GBIFamily::F3DEX, {.noNearClipping = true}, 0x1430, UnknownSegmentHash, 0x800, UnknownSegmentHash},
    {"F3DLX.NoN 1.23", GBIFamily::F3DEX, {.noNearClipping = true}, 0x1430, UnknownSegmentHash, 0x800, UnknownSegmentHash},
    {"F3DEX2.fifo 2.03", GBIFamily::F3DEX2, {}, 0x1370, UnknownSegmentHash, 0x420, UnknownSegmentHash},
    {"F3DLX2.fifo 2.03.Rej", GBIFamily::F3DEX2, {}, 0x1188, UnknownSegmentHash, 0x410, UnknownSegmentHash},
    {"F3DFLX2.fifo 2.03F.ReJ", GBIFamily::None, {}, 0x1188, UnknownSegmentHash, 0x3B0, UnknownSegmentHash},
    {"F3DEX2.fifo 2.04", GBIFamily::F3DEX2, {}, 0x1390, UnknownSegmentHash, 0x420, UnknownSegmentHash},
    {"F3DEX2.fifo 2.04H", GBIFamily::F3DEX2, {.hVariant = true}, 0x1390, UnknownSegmentHash, 0x420, UnknownSegmentHash},
    {"F3DEX2.fifo 2.05", GBIFamily::F3DEX2, {}, 0x1390, UnknownSegmentHash, 0x420, UnknownSegmentHash},
    {"F3DEX2.fifo 2.05.Rej", GBIFamily::F3DEX2, {}, 0x1188, UnknownSegmentHash, 0x410, UnknownSegmentHash},
    {"F3DEX2.fifo 2.06.Rej", GBIFamily::F3DEX2, {}, 0x1188, UnknownSegmentHash, 0x410, UnknownSegmentHash},
    {"F3DLX2.fifo 2.05.Rej", GBIFamily::F3DEX2, {}, 0x1188, UnknownSegmentHash, 0x410, UnknownSegmentHash},
    {"F3DLX2.fifo 2.06.Rej", GBIFamily::F3DEX2, {}, 0x1188, UnknownSegmentHash, 0x410, UnknownSegmentHash},
    {"F3DAM2.fifo 2.05", GBIFamily::None, {}, 0x1188, UnknownSegmentHash, 0x430, UnknownSegmentHash},
    {"F3DEX2.fifo 2.06", GBIFamily::F3DEX2, {}, 0x1390, UnknownSegmentHash, 0x420, UnknownSegmentHash},
    {"F3DEX2.fifo 2.07", GBIFamily::F3DEX2, {}, 0x1390, UnknownSegmentHash, 0x420, UnknownSegmentHash},
    {"F3DEX2.fifo 2.08", GBIFamily::F3DEX2, {}, 0x1390, 0xCF55FAE288BFE48DULL, 0x420, 0x3D4CAB9C82AD3772ULL},
    {"F3DEX2.fifo 2.08.Rej", GBIFamily::F3DEX2, {}, 0x1188, UnknownSegmentHash, 0x410, UnknownSegmentHash},
    {"F3DLX2.fifo 2.08.Rej", GBIFamily::F3DEX2, {}, 0x1188, UnknownSegmentHash, 0x410, UnknownSegmentHash},
    {"(name not given)", GBIFamily::None, {}, 0x1378, UnknownSegmentHash, 0x420, UnknownSegmentHash},
    {"F3DEX2.fifo 2.08 (POSLIGHT)", GBIFamily::F3DEX2, {.pointLighting = true}, 0x1630, UnknownSegmentHash, 0x420, UnknownSegmentHash},
    {"F3DEX2.xbus 2.05", GBIFamily::F3DEX2, {}, 0x13A0, UnknownSegmentHash, 0x420, UnknownSegmentHash},
    {"F3DEX2.xbus 2.07", GBIFamily::F3DEX2, {}, 0x13A0, UnknownSegmentHash, 0x420, UnknownSegmentHash},
    {"F3DLX2.xbus 2.07.Rej", GBIFamily::F3DEX2, {}, 0x1198, UnknownSegmentHash, 0x410, UnknownSegmentHash},
    {"F3DEX2.xbus 2.08", GBIFamily::F3DEX2, {}, 0x13A0, UnknownSegmentHash, 0x420, UnknownSegmentHash},
    {"F3DLX2.xbus 2.08.Rej", GBIFamily::F3DEX2, {}, 0x1198, UnknownSegmentHash, 0x410, UnknownSegmentHash},
    {"F3DEX2.NoN.fifo 2.03", GBIFamily::F3DEX2, {.noNearClipping = true}, 0x1370, UnknownSegmentHash, 0x420, UnknownSegmentHash},
    {"F3DEX2.NoN.fifo 2.04", GBIFamily::F3DEX2, {.noNearClipping = true}, 0x1390, UnknownSegmentHash, 0x420, UnknownSegmentHash},
    {"F3DEX2.NoN.fifo 2.05", GBIFamily::F3DEX2, {.noNearClipping = true}, 0x1390, UnknownSegmentHash, 0x420, UnknownSegmentHash},
    {"F3DEX2.NoN.fifo 2.05 (Acclaim)", GBIFamily::None, {.noNearClipping = true}, 0x1390, UnknownSegmentHash, 0x420, UnknownSegmentHash},
    {"F3DEX2.NoN.fifo 2.06", GBIFamily::F3DEX2, {.noNearClipping = true}, 0x1390, UnknownSegmentHash, 0x420, UnknownSegmentHash},
    {"F3DEX2.NoN.fifo 2.07", GBIFamily::F3DEX2, {.noNearClipping = true}, 0x1390, UnknownSegmentHash, 0x420, UnknownSegmentHash},
    {"F3DEX2.NoN.fifo 2.08", GBIFamily::F3DEX2, {.noNearClipping = true}, 0x1390, 0x4C12DAE0534D7135ULL, 0x420, 0x3BE3FAD9073FEB78ULL},
    {"F3DEX2.NoN.fifo 2.08H", GBIFamily::F3DEX2, {.noNearClipping = true, .hVariant = true}, 0x1390, UnknownSegmentHash, 0x420, UnknownSegmentHash},
    {"F3DEX2.NoN.xbus 2.06", GBIFamily::F3DEX2, {.noNearClipping = true}, 0x13A0, UnknownSegmentHash, 0x420, UnknownSegmentHash},
    {"F3DEX2.NoN.xbus 2.08", GBIFamily::F3DEX2, {.noNearClipping = true}, 0x13A0, UnknownSegmentHash, 0x420, UnknownSegmentHash},
    {"F3DZEX2.NoN.fifo 2.06H", GBIFamily::F3DZEX2, {.noNearClipping = true}, 0x1390, UnknownSegmentHash, 0x420, UnknownSegmentHash},
    {"F3DZEX2.NoN.fifo 2.08I", GBIFamily::F3DZEX2, {.noNearClipping = true, .pointLighting = true}, 0x1630, UnknownSegmentHash, 0x420, UnknownSegmentHash},
    {"F3DZEX2.NoN.fifo 2.08J", GBIFamily::F3DZEX2, {.noNearClipping = true, .pointLighting = true}, 0x1630, 0x7502444D3DDBD4BFULL, 0x420, 0x6069A2803CB39E66ULL},
    {"2.0H, 02-12-97 (S2D)", GBIFamily::None, {}, 0xEA0, UnknownSegmentHash, 0xFC0, UnknownSegmentHash},
    {"2.0H, 02-12-97 (S2D Variant)", GBIFamily::None, {}, 0xEA0, UnknownSegmentHash, 0xFC0, UnknownSegmentHash},
    {"2.0H, 02-12-97 (S2D.fifo)", GBIFamily::None, {}, 0xED0, UnknownSegmentHash, 0xFC0, UnknownSegmentHash},
    {"2.0H, 02-12-97 (S2D.fifo Variant)", GBIFamily::None, {}, 0xED0, UnknownSegmentHash, 0xFC0, UnknownSegmentHash},
    {"S2DEX 1.03", GBIFamily::S2DEX, {}, 0x17E0, UnknownSegmentHash, 0x3C0, UnknownSegmentHash},
    {"S2DEX 1.05", GBIFamily::S2DEX, {}, 0x17E0, UnknownSegmentHash, 0x3C0, UnknownSegmentHash},
    {"S2DEX 1.06", GBIFamily::S2DEX, {}, 0x17E0, UnknownSegmentHash, 0x3C0, UnknownSegmentHash},
    {"S2DEX 1.07", GBIFamily::S2DEX, {}, 0x17E0, UnknownSegmentHash, 0x3C0, UnknownSegmentHash},
    {"S2DEX2.fifo 2.04", GBIFamily::S2DEX2, {}, 0x18C0, UnknownSegmentHash, 0x390, UnknownSegmentHash},
    {"S2DEX2.fifo 2.05", GBIFamily::S2DEX2, {}, 0x18C0, UnknownSegmentHash, 0x390, UnknownSegmentHash},
    {"S2DEX2.fifo 2.06", GBIFamily::S2DEX2, {}, 0x18C0, UnknownSegmentHash, 0x390, UnknownSegmentHash},
    {"S2DEX2.fifo 2.07", GBIFamily::S2DEX2, {}, 0x18C0, UnknownSegmentHash, 0x390, UnknownSegmentHash},
    {"S2DEX2.fifo 2.05 [Safe]", GBIFamily::S2DEX2, {}, 0x18C0, UnknownSegmentHash, 0x390, UnknownSegmentHash},
    {"S2DEX2.fifo 2.08", GBIFamily::S2DEX2, {}, 0x18C0, 0x9300F34F3B438634ULL, 0x390, 0x50EF0DFBD3A8CD0FULL},
    {"S2DEX2.xbus 2.06", GBIFamily::S2DEX2, {}, 0x18D0, UnknownSegmentHash, 0x390, UnknownSegmentHash},
    {"S2DEX2.xbus 2.08", GBIFamily::S2DEX2, {}, 0x18D0, UnknownSegmentHash, 0x390, UnknownSegmentHash},
    {"2.0D, 04-01-96 (L3D Blast Corps)", GBIFamily::None, {}, 0xFA8, UnknownSegmentHash, 0x800, UnknownSegmentHash},
    {"L3DEX 1.00", GBIFamily::None, {}, 0xF68, UnknownSegmentHash, 0x800, UnknownSegmentHash},
    {"L3DEX 1.21", GBIFamily::None, {}, 0xFF0, UnknownSegmentHash, 0x800, UnknownSegmentHash},
    {"L3DEX 1.23 (Variant)", GBIFamily::None, {}, 0xFF0, UnknownSegmentHash, 0x800, UnknownSegmentHash},
    {"L3DEX 1.23", GBIFamily::None, {}, 0xFF0, UnknownSegmentHash, 0x800, UnknownSegmentHash},
    {"L3DEX2.fifo 2.05", GBIFamily::L3DEX2, {}, 0x1190, UnknownSegmentHash, 0x3F0, UnknownSegmentHash},
    {"L3DEX2.fifo 2.05 (Acclaim)", GBIFamily::None, {}, 0x1190, UnknownSegmentHash, 0x3F0, UnknownSegmentHash},
    {"L3DEX2.fifo 2.08", GBIFamily::L3DEX2, {}, 0x1190, UnknownSegmentHash, 0x3F0, UnknownSegmentHash},
    {"ZSortp 0.33", GBIFamily::None, {}, 0x10B0, UnknownSegmentHash, 0x400, UnknownSegmentHash},
};

std::vector<GBISegmentHash> groupRows(const std::vector<GBIDescription>& rows, bool text) {
    std::map<std::pair<uint32_t, uint64_t>, GBISegmentHash> groups;
    for (uint32_t i = 0; i < rows.size(); i++) {
        uint32_t size = text ? rows[i].textSize : rows[i].dataSize;
        uint64_t hash = text ? rows[i].textHash : rows[i].dataHash;
        GBISegmentHash& group = groups[{size, hash}];
        group.size = size;
        group.hash = hash;
        group.rows.push_back(i);
    }
    std::vector<GBISegmentHash> sorted;
    for (auto& [key, group] : groups) {
        sorted.push_back(std::move(group));
    }
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const GBISegmentHash& a, const GBISegmentHash& b) { return a.size < b.size; });
    return sorted;
}

// Walks the groups in size order over one segment; returns the index of the last group whose
// digest matched, or -1.
int matchSegment(const std::vector<GBISegmentHash>& groups, const Rdram& rdram, uint32_t address) {
    XXH3_state_t* stream = XXH3_createState();
    XXH3_64bits_reset(stream);
    uint32_t fed = 0;
    uint64_t digest = 0;
    bool taken = false;
    int index = -1;
    uint8_t chunk[1024];
    for (size_t i = 0; i < groups.size(); i++) {
        const GBISegmentHash& group = groups[i];
        if (group.size > fed || !taken) {
            while (fed < group.size) {
                uint32_t n = std::min<uint32_t>(sizeof chunk, group.size - fed);
                rdram.read(chunk, address + fed, n);
                XXH3_64bits_update(stream, chunk, n);
                fed += n;
            }
            digest = XXH3_64bits_digest(stream);
            taken = true;
        }
        if (group.hash == digest) {
            index = int(i);
        }
        if (group.hash == UnknownSegmentHash) {
            std::printf("HASH: 0x%016llXULL SIZE: 0x%X\n", (unsigned long long)digest, fed);
        }
    }
    XXH3_freeState(stream);
    return index;
}

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// After a failed detection: the version string in the data segment, and the sizes a new row
// for it needs.
void printNameDiagnostic(const Rdram& rdram, uint32_t data) {
    char buffer[2048];
    for (uint32_t i = 0; i < sizeof buffer; i++) {
        buffer[i] = char(rdram.byte(data + i));
    }
    std::string_view all(buffer, sizeof buffer);
    size_t start = all.find("RSP");
    if (start == std::string_view::npos) {
        return;
    }
    size_t end = start;
    while (end < all.size() && uint8_t(all[end]) > 10) {
        end++;
    }
    std::string_view name = all.substr(start, end - start);
    std::fprintf(stderr, "Detected name in data: %.*s\n", int(name.size()), name.data());
    if (name.size() <= 4) {
        return;
    }
    if (contains(name, "F3DEX") && contains(name, "2.")) {
        std::fprintf(stderr, "Detected text size is 0x%X\n", rdram.word(data + 0x410) + rdram.half(data + 0x414) + 1);
        std::fprintf(stderr, "Estimated data size is 0x%X\n", uint32_t(rdram.half(data + 0x380)));
    } else if (contains(name, "2.") && contains(name, "S2DEX")) {
        std::fprintf(stderr, "Detected text size is 0x%X\n", rdram.word(data + 0x31C) + rdram.half(data + 0x320) + 1);
    }
}

} // namespace

GBIDatabase::GBIDatabase(std::vector<GBIDescription> rows)
    : rows_(std::move(rows)), textGroups_(groupRows(rows_, true)), dataGroups_(groupRows(rows_, false)) {}

const GBIDatabase& builtinGBIDatabase() {
    static const GBIDatabase database(std::vector<GBIDescription>(std::begin(kRows), std::end(kRows)));
    return database;
}

GBI* detectGBI(const GBIDatabase& database, GBITable& table, const Rdram& rdram, uint32_t text, uint32_t data) {
    int textIndex = matchSegment(database.textGroups(), rdram, text);
    int dataIndex = matchSegment(database.dataGroups(), rdram, data);
    if (textIndex < 0 || dataIndex < 0) {
        std::fprintf(stderr,
                     "Unable to find a matching GBI in the current database. This game is not supported in HLE.\n");
        printNameDiagnostic(rdram, data);
        return nullptr;
    }
    const GBISegmentHash& textGroup = database.textGroups()[size_t(textIndex)];
    const GBISegmentHash& dataGroup = database.dataGroups()[size_t(dataIndex)];
    const GBIDescription* row = nullptr;
    for (uint32_t r : textGroup.rows) {
        if (std::find(dataGroup.rows.begin(), dataGroup.rows.end(), r) != dataGroup.rows.end()) {
            row = &database.rows()[r];
        }
    }
    if (row == nullptr) {
        std::fprintf(stderr, "Unable to find a GBI that is shared between the text and data segment. Is the GBI "
                             "database configured incorrectly?\n");
        return nullptr;
    }
    GBI& gbi = table.build(row->family);
    gbi.flags = row->flags;
    return &gbi;
}

} // namespace Prism
