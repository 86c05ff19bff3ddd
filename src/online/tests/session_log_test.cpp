// The session log of a program run, in a data folder of the test's own (a helper process, so
// that the log's first line, which sets the file up, happens there).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "peer_process.hpp"
#include "testsupport/scratch_folder.hpp"

namespace {

namespace fs = std::filesystem;
using online_test::PeerProcess;

TEST(OnlineSessionLog, TheFirstLineKeepsTheTwentyNewestSessionFilesAndWritesTimedLines) {
    testsupport::ScratchFolder scratch("vessik_online_log");
    const fs::path& data = scratch.path();
    fs::path folder = data / "VessikZarniked" / "online";
    fs::create_directories(folder);
    for (int i = 0; i < 25; i++) {
        char name[64];
        std::snprintf(name, sizeof name, "session_20200101_0000%02d.txt", i);
        std::ofstream(folder / name) << "old\n";
    }
    // Not session files: kept and not counted. A session file that sorts last: counted and kept.
    for (const char* other : {"session_notes.md", "session.txt", "session_x.txt"}) std::ofstream(folder / other) << "x\n";
    {
        PeerProcess peer({"--data", data.string(), "peer"});
        peer.ask("log [online] first " + std::string(3000, 'z'), "ok");
        peer.ask("log [online] second", "ok");
    }
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    auto made = std::find_if(names.begin(), names.end(), [](const std::string& n) {
        return std::regex_match(n, std::regex(R"(session_\d{8}_\d{6}\.txt)")) && n.rfind("session_2020", 0) != 0;
    });
    ASSERT_NE(made, names.end());
    std::string newest = *made;
    std::vector<std::string> expected = {"session.txt"};
    for (int i = 7; i < 25; i++) expected.push_back("session_20200101_0000" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".txt");
    expected.insert(expected.end(), {newest, "session_notes.md", "session_x.txt"});
    EXPECT_EQ(names, expected);

    std::ifstream file(folder / newest);
    std::string first, second;
    std::getline(file, first);
    std::getline(file, second);
    // Each line after its time of day; a message is cut at 2047 characters, its line end kept.
    EXPECT_TRUE(std::regex_match(first, std::regex(R"(\d\d:\d\d:\d\d \[online\] first z+)")));
    EXPECT_EQ(first.size(), 9u + 2046u);
    EXPECT_TRUE(std::regex_match(second, std::regex(R"(\d\d:\d\d:\d\d \[online\] second)"))) << second;
}

} // namespace
