#include "vessik/cars/lzs.hpp"

namespace vessik::cars {

bool lzs_decompress(const uint8_t* data, std::size_t size, std::vector<uint8_t>& out) {
    out.clear();
    std::size_t pos = 0;
    for (;;) {
        if (pos >= size) return false;
        const uint8_t flags = data[pos++];
        for (int bit = 0; bit < 8; ++bit) {
            if (flags & (1u << bit)) {
                if (pos >= size) return false;
                out.push_back(data[pos++]);
                continue;
            }
            if (size - pos < 2) return false;
            const uint8_t b0 = data[pos], b1 = data[pos + 1];
            pos += 2;
            if (b0 == 0 && b1 == 0) return true;
            const std::size_t distance = std::size_t(b0 >> 4) << 8 | b1;
            const int length = (b0 & 15) + 2;
            if (distance == 0) return false;
            for (int i = 0; i < length; ++i) {
                const std::size_t end = out.size();
                out.push_back(end >= distance ? out[end - distance] : 0);
            }
        }
    }
}

} // namespace vessik::cars
