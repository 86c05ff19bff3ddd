#pragma once
// Microcode detection. The game names its graphics microcode only by the addresses of the
// microcode's text and data segments; the interpreter recognises it by hashing a known number
// of leading bytes of each segment (XXH3-64, seed 0, over the bytes as game memory holds them)
// and looking both digests up in a database of microcode versions.
#include <cstdint>
#include <vector>

#include "prism/interpreter/gbi.hpp"
#include "prism/interpreter/rdram.hpp"

namespace Prism {

// The digest of a group still to be filled in: detection prints the digest it computed for it
// ("HASH: ...") and never matches it.
inline constexpr uint64_t UnknownSegmentHash = 0xFFFFFFFFFFFFFFFFull;

// One microcode version: its family, its flags, and the sizes and digests of the leading bytes
// of its text and data segments that identify it.
struct GBIDescription {
    const char* name;
    GBIFamily family;
    GBIFlags flags;
    uint32_t textSize;
    uint64_t textHash;
    uint32_t dataSize;
    uint64_t dataHash;
};

// Rows with equal leading bytes of a segment form one group of that segment.
struct GBISegmentHash {
    uint32_t size = 0;
    uint64_t hash = 0;
    std::vector<uint32_t> rows;
};

class GBIDatabase {
public:
    explicit GBIDatabase(std::vector<GBIDescription> rows);

    const std::vector<GBIDescription>& rows() const { return rows_; }
    // Sorted by size, ascending: one pass over a segment serves every group.
    const std::vector<GBISegmentHash>& textGroups() const { return textGroups_; }
    const std::vector<GBISegmentHash>& dataGroups() const { return dataGroups_; }

private:
    std::vector<GBIDescription> rows_;
    std::vector<GBISegmentHash> textGroups_;
    std::vector<GBISegmentHash> dataGroups_;
};

// The program's database: every known version, with the digests known so far; the others carry
// UnknownSegmentHash until someone reads their digest from the "HASH:" line.
const GBIDatabase& builtinGBIDatabase();

// Finds the row whose text and data groups both match and returns its family's GBI from the
// table, building it on first use and giving it the row's flags; null, with the messages on
// standard error, when none does. Text and data are physical addresses, already masked.
GBI* detectGBI(const GBIDatabase& database, GBITable& table, const Rdram& rdram, uint32_t text, uint32_t data);

} // namespace Prism
