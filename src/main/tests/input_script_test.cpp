#include "vessik/input_script.hpp"

#include <gtest/gtest.h>

namespace vessik {
namespace {

TEST(InputScriptTest, Grammar) {
    std::array<bool, 4> ports{};
    auto entries = parse_input_script_text("1.5:A,T2:P2SL:1,,3:START,3.2:START,5:XYZ,6:P1A,7:,8:CR:0.5", ports);
    ASSERT_EQ(entries.size(), 8u);
    EXPECT_EQ(entries[0].time, 1.5);
    EXPECT_EQ(entries[0].duration, 0.15);
    EXPECT_EQ(entries[0].buttons, 0x8000);
    EXPECT_FALSE(entries[0].relative);

    EXPECT_TRUE(entries[1].relative);
    EXPECT_EQ(entries[1].time, 2.0);
    EXPECT_EQ(entries[1].duration, 1.0);
    EXPECT_EQ(entries[1].player, 1);
    EXPECT_EQ(entries[1].stick_x, -1.0f);
    EXPECT_EQ(entries[1].buttons, 0);

    EXPECT_EQ(entries[2].buttons, 0x1000);
    EXPECT_EQ(entries[3].time, 3.2);
    // Unknown keys, "P1" (not a prefix) and an empty key press nothing.
    for (int i : {4, 5, 6}) {
        EXPECT_EQ(entries[i].buttons, 0) << i;
        EXPECT_EQ(entries[i].player, 0) << i;
        EXPECT_EQ(entries[i].stick_x, 0.0f) << i;
    }
    EXPECT_EQ(entries[7].buttons, 0x0001);
    EXPECT_EQ(entries[7].duration, 0.5);
    EXPECT_EQ(ports, (std::array<bool, 4>{false, true, false, false}));
}

TEST(InputScriptTest, KeyTable) {
    struct Case {
        const char* key;
        uint16_t buttons;
        float x, y;
    } cases[] = {{"B", 0x4000, 0, 0},  {"Z", 0x2000, 0, 0},  {"DU", 0x0800, 0, 0}, {"DD", 0x0400, 0, 0},
                 {"DL", 0x0200, 0, 0}, {"DR", 0x0100, 0, 0}, {"L", 0x0020, 0, 0},  {"R", 0x0010, 0, 0},
                 {"CU", 0x0008, 0, 0}, {"CD", 0x0004, 0, 0}, {"CL", 0x0002, 0, 0}, {"SR", 0, 1, 0},
                 {"SU", 0, 0, 1},      {"SD", 0, 0, -1},     {"P4A", 0x8000, 0, 0}};
    for (const Case& c : cases) {
        std::array<bool, 4> ports{};
        auto entries = parse_input_script_text(std::string("0:") + c.key, ports);
        ASSERT_EQ(entries.size(), 1u) << c.key;
        EXPECT_EQ(entries[0].buttons, c.buttons) << c.key;
        EXPECT_EQ(entries[0].stick_x, c.x) << c.key;
        EXPECT_EQ(entries[0].stick_y, c.y) << c.key;
    }
}

TEST(InputScriptTest, MalformedPiecesAreSkippedNeverThrown) {
    std::array<bool, 4> ports{};
    for (const char* text : {"A", "x:A", "1.5x:A", "1:A:long", "1:A:", ":A", "nan:A", "inf:A", "T:B", "1e999:A",
                             "1:A:1:2"}) {
        EXPECT_NO_THROW(EXPECT_TRUE(parse_input_script_text(text, ports).empty()) << text);
    }
    EXPECT_EQ(parse_input_script_text("oops,2:B", ports).size(), 1u);
}

TEST(InputScriptTest, EntriesActOnTheirPortInTheirWindow) {
    std::array<bool, 4> ports{};
    auto script = parse_input_script_text("1.5:A,T2:P2SL:1,3:START,3.2:START", ports);
    struct Case {
        int port;
        double seconds;
        double origin;
        uint16_t buttons;
        float x;
        bool active;
    } cases[] = {
        {0, 1.49, -1, 0, 0, false},     {0, 1.5, -1, 0x8000, 0, true},  {0, 1.64, -1, 0x8000, 0, true},
        {0, 1.66, -1, 0, 0, false},     {1, 1.5, -1, 0, 0, false},      {1, 100, -1, 0, 0, false},
        {1, 11.9, 10, 0, 0, false},     {1, 12.0, 10, 0, -1, true},     {1, 12.99, 10, 0, -1, true},
        {1, 13.0, 10, 0, 0, false},     {0, 3.1, -1, 0x1000, 0, true},  {0, 3.16, -1, 0, 0, false},
        {0, 3.25, -1, 0x1000, 0, true},
    };
    for (const Case& c : cases) {
        ScriptedPort s = scripted_port_state(script, c.port, c.seconds, c.origin);
        EXPECT_EQ(s.buttons, c.buttons) << c.port << " at " << c.seconds;
        EXPECT_EQ(s.stick_x, c.x) << c.port << " at " << c.seconds;
        EXPECT_EQ(s.active, c.active) << c.port << " at " << c.seconds;
    }
}

TEST(InputScriptTest, ScriptedPortsReportAController) {
    parse_input_script("T2:P3SL:1");
    EXPECT_EQ(connected_device_info_host(0), 0x1'0000'0001ull);
    EXPECT_EQ(connected_device_info_host(2), 0x1'0000'0001ull);
    EXPECT_EQ(connected_device_info_host(1), 0u);
    uint16_t buttons = 0xFFFF;
    float x = 5, y = 5;
    EXPECT_TRUE(local_input_with_script(2, &buttons, &x, &y));
    EXPECT_FALSE(local_input_with_script(1, &buttons, &x, &y));
    EXPECT_LT(race_time_origin(), 0.0);
}

} // namespace
} // namespace vessik
