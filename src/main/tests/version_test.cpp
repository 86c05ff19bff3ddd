#include "vessik/version.hpp"

#include <gtest/gtest.h>

namespace vessik {
namespace {

TEST(ParseVersionTest, AcceptsNumbersAndSuffix) {
    EXPECT_EQ(parse_version("1.0.55"), (ozarur::ProjectVersion{1, 0, 55, ""}));
    EXPECT_EQ(parse_version("65535.0.7-beta.2"), (ozarur::ProjectVersion{65535, 0, 7, "-beta.2"}));
    EXPECT_EQ(parse_version("2.3.4+build"), (ozarur::ProjectVersion{2, 3, 4, "+build"}));
    EXPECT_TRUE(parse_version(program_version).has_value());
}

TEST(ParseVersionTest, RejectsMalformedStrings) {
    for (const char* bad : {"", "1", "1.2", "1..3", "1.2.", ".1.2", "1.2.3x", "1.2.65536", "1.a.3", "1.2.3 ", " 1.2.3",
                            "99999999999999999999.1.1"}) {
        EXPECT_FALSE(parse_version(bad).has_value()) << bad;
    }
}

} // namespace
} // namespace vessik
