#include "vessik/cars/lzs.hpp"

#include <gtest/gtest.h>

#include <string>

namespace vessik::cars {
namespace {

// A greedy encoder written from the format's description, as an independent producer of streams.
std::vector<uint8_t> lzs_encode(const std::vector<uint8_t>& in) {
    std::vector<uint8_t> out;
    std::size_t flag_at = 0;
    int items = 8;
    auto item = [&](bool literal) {
        if (items == 8) {
            flag_at = out.size();
            out.push_back(0);
            items = 0;
        }
        if (literal) out[flag_at] |= uint8_t(1 << items);
        ++items;
    };
    std::size_t pos = 0;
    while (pos < in.size()) {
        std::size_t best_length = 0, best_distance = 0;
        for (std::size_t distance = 1; distance <= std::min<std::size_t>(pos, 4095); ++distance) {
            std::size_t length = 0;
            while (length < 17 && pos + length < in.size() && in[pos + length] == in[pos + length - distance]) ++length;
            if (length > best_length) best_length = length, best_distance = distance;
        }
        if (best_length >= 2) {
            item(false);
            out.push_back(uint8_t((best_distance >> 8) << 4 | (best_length - 2)));
            out.push_back(uint8_t(best_distance));
            pos += best_length;
        } else {
            item(true);
            out.push_back(in[pos++]);
        }
    }
    item(false);
    out.push_back(0);
    out.push_back(0);
    return out;
}

TEST(Lzs, RoundTripsAnEncodersStreams) {
    std::vector<uint8_t> text;
    for (int i = 0; i < 6000; ++i) text.push_back(uint8_t("TRACK1 SELTRK road road road "[i % 29] + (i % 701 == 0)));
    for (const std::vector<uint8_t>& in : {std::vector<uint8_t>{}, std::vector<uint8_t>(100, 0xaa), text}) {
        std::vector<uint8_t> out{9, 9};
        ASSERT_TRUE(lzs_decompress(lzs_encode(in).data(), lzs_encode(in).size(), out));
        EXPECT_EQ(out, in);
    }
}

TEST(Lzs, StreamsAtTheFormatsEdges) {
    struct Case {
        const char* name;
        std::vector<uint8_t> stream;
        bool ok;
        std::vector<uint8_t> out;
    };
    const std::vector<Case> cases = {
        {"overlapping run", {0x01, 'a', 0x03, 0x01, 0x00, 0x00}, true, std::vector<uint8_t>(6, 'a')},
        {"before the start reads 0", {0x01, 'z', 0x00, 0x03, 0x00, 0x00}, true, {'z', 0, 0}},
        {"longest reference", {0x01, 'q', 0x0f, 0x01, 0x00, 0x00}, true, std::vector<uint8_t>(18, 'q')},
        {"ninth item has a new flag byte", {0xff, '1', '2', '3', '4', '5', '6', '7', '8', 0x00, 0x00, 0x00}, true,
         {'1', '2', '3', '4', '5', '6', '7', '8'}},
        {"ninth item without its flag byte", {0xff, '1', '2', '3', '4', '5', '6', '7', '8', 0x00, 0x00}, false,
         {'1', '2', '3', '4', '5', '6', '7', '8'}},
        {"empty input", {}, false, {}},
        {"no end pair", {0x01, 'a'}, false, {'a'}},
        {"half a reference", {0x00, 0x10}, false, {}},
        {"missing literal", {0x03, 'a'}, false, {'a'}},
        {"distance 0", {0x01, 'a', 0x05, 0x00, 0x00, 0x00}, false, {'a'}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> out{7};
        EXPECT_EQ(lzs_decompress(c.stream.data(), c.stream.size(), out), c.ok);
        EXPECT_EQ(out, c.out);
    }
}

} // namespace
} // namespace vessik::cars
