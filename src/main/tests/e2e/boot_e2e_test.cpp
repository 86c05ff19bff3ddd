// The program as a whole: the e2e executable (the program with a test game) run in simulation
// mode on a synthetic cartridge, from the command line to the game's main routine and back out.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/game_run.hpp"
#include "e2e/synthetic_cartridge.hpp"

namespace vessik {
namespace {

namespace fs = std::filesystem;

struct RunResult {
    int status = -1;  // exit status, or -1 when killed
    std::string out;
    std::string err;
};

std::string read_all(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Ready once the path exists (the runtime makes the mods folder after SDL is up).
std::function<bool()> once_exists(fs::path path) {
    return [path] { return fs::exists(path); };
}

RunResult run_program(const fs::path& folder, const std::vector<std::string>& arguments,
                      const std::map<std::string, std::string>& environment,
                      const char* executable = VESSIK_E2E_EXECUTABLE,
                      const std::function<bool()>& ready_to_close = {}) {
    fs::path out = folder / "stdout.txt", err = folder / "stderr.txt";
    pid_t pid = fork();
    if (pid == 0) {
        int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(o, 1);
        dup2(e, 2);
        if (chdir(folder.c_str()) != 0) _exit(126);
        clearenv();
        setenv("PATH", "/usr/bin:/bin", 1);
        setenv("HOME", folder.c_str(), 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
        std::vector<char*> argv{const_cast<char*>(executable)};
        for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    RunResult result;
    int status = 0;
    // A guard against a hung run only: a run on a busy machine takes many times its usual second.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(180);
    bool terminated = false;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        // SIGTERM reaches the program as SDL's quit event: the user closing it. Sent once the
        // run has come where the test wants it, after SDL is up.
        if (ready_to_close && !terminated && ready_to_close()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            kill(pid, SIGTERM);
            terminated = true;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = read_all(out);
    result.err = read_all(err);
    return result;
}

class BootE2eTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("vessik_e2e_" + std::to_string(getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "roms");
    }
    void TearDown() override { fs::remove_all(root_); }
    fs::path root_;
};

TEST_F(BootE2eTest, SimulationModeNeedsItsDataFolder) {
    RunResult r = run_program(root_, {}, {{"VESSIK_SIM", "1"}});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("VESSIK_SIM needs VESSIK_DATA_DIR (the run's own data folder)\n"), std::string::npos) << r.err;
}

TEST_F(BootE2eTest, TheProgramEndsWithStatus1WhenNoAudioDeviceOpens) {
    fs::path data = root_ / "data";
    RunResult r = run_program(root_, {}, {{"VESSIK_SIM", "1"}, {"VESSIK_DATA_DIR", data.string()},
                                          {"SDL_AUDIODRIVER", "no-such-driver"}},
                              VESSIK_EXECUTABLE);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("[ERROR] No audio device could be found. Please make sure an audio device is available.\n"
                         "Error opening audio device: "),
              std::string::npos)
        << r.out;
    EXPECT_FALSE(fs::exists(data));  // nothing further ran
}

TEST_F(BootE2eTest, FirstBootTestSkipsTheImportAndQuitsCleanlyFromTheLauncher) {
    fs::path rom = root_ / "roms" / "game.z64";
    const std::vector<uint8_t>& image = e2e::synthetic_cartridge();
    std::ofstream(rom, std::ios::binary).write(reinterpret_cast<const char*>(image.data()), image.size());
    fs::path data = root_ / "data";
    RunResult r = run_program(root_, {rom.string()},
                              {{"VESSIK_SIM", "1"}, {"VESSIK_DATA_DIR", data.string()}, {"VESSIK_TEST_FIRST_BOOT", ""}},
                              VESSIK_E2E_EXECUTABLE, once_exists(data / "mods"));
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out.find("Imported ROM"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("[e2e] main routine"), std::string::npos) << r.out;
    EXPECT_FALSE(fs::exists(data / "vessik.n64.us.z64"));
    EXPECT_TRUE(fs::is_directory(data / "mods"));
}

TEST_F(BootE2eTest, ImportsTheRomBootsToTheMainRoutineAndStopsCleanly) {
    // The user's file is in the byte-swapped order; the stored copy is normalised.
    fs::path rom = root_ / "roms" / "my game.v64";
    std::vector<uint8_t> swapped = e2e::byte_swapped(e2e::synthetic_cartridge());
    std::ofstream(rom, std::ios::binary).write(reinterpret_cast<const char*>(swapped.data()), swapped.size());
    fs::path data = root_ / "data";
    std::map<std::string, std::string> environment{
        {"VESSIK_SIM", "1"}, {"VESSIK_DATA_DIR", data.string()}, {"VESSIK_E2E_FRAMES", "1"}};

    RunResult first = run_program(root_, {"--input-script", rom.string(), rom.string()}, environment);
    ASSERT_EQ(first.status, 0) << first.out << first.err;
    EXPECT_NE(first.out.find("Imported ROM from " + rom.string() + "\n"), std::string::npos) << first.out;
    EXPECT_NE(first.out.find("[e2e] main routine running"), std::string::npos) << first.out;
    EXPECT_NE(first.out.find("SDL Video Driver: dummy"), std::string::npos) << first.out;

    // The data folder as the program lays it out.
    std::string stored = read_all(data / "vessik.n64.us.z64");
    const std::vector<uint8_t>& expected = e2e::synthetic_cartridge();
    EXPECT_TRUE(stored.size() == expected.size() && std::memcmp(stored.data(), expected.data(), stored.size()) == 0);
    EXPECT_TRUE(fs::is_directory(data / "mods"));
    EXPECT_TRUE(fs::is_directory(data / "mod_config"));
    EXPECT_TRUE(fs::is_directory(data / "saves"));
    EXPECT_FALSE(fs::exists(root_ / ".local"));  // nothing written to the user's own data folder

    // Paths given relative to where the program was started.
    fs::path relative_data = root_ / "relative-data";
    RunResult relative = run_program(root_, {"roms/my game.v64"},
                                     {{"VESSIK_SIM", "1"}, {"VESSIK_DATA_DIR", "relative-data"}, {"VESSIK_E2E_FRAMES", "1"}});
    ASSERT_EQ(relative.status, 0) << relative.out << relative.err;
    EXPECT_NE(relative.out.find("Imported ROM from " + (root_ / "roms/my game.v64").string() + "\n"), std::string::npos)
        << relative.out;
    EXPECT_TRUE(fs::exists(relative_data / "vessik.n64.us.z64"));

    // With the ROM stored nothing is imported again, even with a candidate given.
    RunResult second = run_program(root_, {rom.string()}, environment);
    ASSERT_EQ(second.status, 0) << second.out << second.err;
    EXPECT_EQ(second.out.find("Imported ROM"), std::string::npos) << second.out;
    EXPECT_NE(second.out.find("[e2e] main routine running"), std::string::npos) << second.out;
}

// Outside simulation mode the data folder is the user's, which a fresh machine does not have
// yet: it is made before the ROM given on the command line is stored in it.
TEST_F(BootE2eTest, TheFirstStartStoresTheRomInAFreshDataFolder) {
    fs::path rom = root_ / "roms" / "game.z64";
    const std::vector<uint8_t>& image = e2e::synthetic_cartridge();
    std::ofstream(rom, std::ios::binary).write(reinterpret_cast<const char*>(image.data()), image.size());
    fs::path data = root_ / ".local" / "share" / "VessikZarniked";
    RunResult r = run_program(root_, {rom.string()}, {{"VESSIK_E2E_FRAMES", "1"}}, VESSIK_E2E_EXECUTABLE,
                              once_exists(data / "mods"));
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("Imported ROM from " + rom.string() + "\n"), std::string::npos) << r.out;
    EXPECT_EQ(read_all(data / "vessik.n64.us.z64").size(), image.size());
}

// A correct ROM that cannot be stored is reported with the folder and the system's reason, and
// the program waits at the launcher for the ROM instead of starting without one.
TEST_F(BootE2eTest, ARomThatCannotBeStoredIsReportedAndAskedForAgain) {
    fs::path rom = root_ / "roms" / "game.z64";
    const std::vector<uint8_t>& image = e2e::synthetic_cartridge();
    std::ofstream(rom, std::ios::binary).write(reinterpret_cast<const char*>(image.data()), image.size());
    // The data folder's place is taken by a file: nothing can be stored under it.
    fs::path data = root_ / "data";
    std::ofstream(data) << "not a folder";
    RunResult r = run_program(root_, {rom.string()}, {{"VESSIK_SIM", "1"}, {"VESSIK_DATA_DIR", data.string()}},
                              VESSIK_E2E_EXECUTABLE,
                              [&] { return read_all(root_ / "stdout.txt").find("[ERROR]") != std::string::npos; });
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out.find("Imported ROM"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("[ERROR] The ROM " + rom.string() + " is the right one, but it couldn't be stored in the "
                         "data folder " + data.string() + ":\nNot a directory"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find("[e2e] main routine"), std::string::npos) << r.out;
}


// The lines a game run printed, "[e2e] " taken off.
std::vector<std::string> e2e_lines(const std::string& out) {
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("[e2e] ", 0) == 0) lines.push_back(line.substr(6));
    }
    return lines;
}

bool has_line(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The first line that starts with `prefix`, without it.
std::string line_after(const std::vector<std::string>& lines, const std::string& prefix) {
    for (const std::string& line : lines) {
        if (line.rfind(prefix, 0) == 0) return line.substr(prefix.size());
    }
    return {};
}

// The attract screens the screen flow's rules give from the front end's start (screen 15
// requested, the cycle count at 0 in the data image), each left by its timer: an independent
// model of the rules, not the routine.
std::vector<int> attract_screens(std::size_t count) {
    std::vector<int> screens;
    int cycle = 0, next = 15;
    while (screens.size() < count) {
        if (next == 15) {
            if (cycle < 0) {
                next = 16;
            } else if (++cycle == 5) {
                cycle = -1;
            } else {
                next = 17;
            }
        }
        if (next == 17 && cycle < 0) {
            next = 18;
            cycle = 0;
        }
        screens.push_back(next);
        next = next + 1 == 19 ? 15 : next + 1;
    }
    return screens;
}

float bits_float(uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

class GameRunE2eTest : public BootE2eTest {
protected:
    void SetUp() override {
        BootE2eTest::SetUp();
        rom_ = root_ / "roms" / "game.z64";
        const std::vector<uint8_t>& image = e2e::synthetic_cartridge();
        std::ofstream(rom_, std::ios::binary).write(reinterpret_cast<const char*>(image.data()), image.size());
    }
    RunResult run_game(std::map<std::string, std::string> environment = {}) {
        environment["VESSIK_SIM"] = "1";
        environment["VESSIK_DATA_DIR"] = (root_ / "data").string();
        return run_program(root_, {rom_.string()}, environment);
    }
    fs::path rom_;
};

TEST_F(GameRunE2eTest, TheGameRunsItsFrontEndFrameByFrame) {
    RunResult run = run_game();
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    std::vector<std::string> lines = e2e_lines(run.out);
    EXPECT_TRUE(has_line(lines, "done, 0 failures")) << run.out;

    // The scheduler's threads, as the runtime's thread creation saw them.
    for (const char* thread : {"thread id 8 record 0x800D1DF8 entry 0x80077FE0 stack 0x800D0940 priority 3",
                               "thread id 9 record 0x800D2738 entry 0x8007733C stack 0x800D0F88 priority 4",
                               "thread id 5 record 0x800D1FB0 entry 0x80076DE0 stack 0x800D18F0 priority 10",
                               "thread id 2 record 0x800D2480 entry 0x800640F4 stack 0x800D1DF0 priority 8"}) {
        EXPECT_TRUE(has_line(lines, thread)) << thread;
    }
    EXPECT_TRUE(has_line(lines, "token queue messages 1"));
    EXPECT_TRUE(has_line(lines, "heap low 0x80170CC0 mark 0x80170CC0 race 0x80170CC0 top 0x80AA0000 last 0x80AA0000"));

    // Every frame stands for its retraces at a sixtieth of a second.
    uint32_t time_bits = 0, retraces = 0;
    ASSERT_EQ(std::sscanf(line_after(lines, "frame_time ").c_str(), "0x%X retraces %u", &time_bits, &retraces), 2);
    EXPECT_GE(retraces, 1u);
    EXPECT_EQ(bits_float(time_bits), float(retraces) * (1.0f / 60.0f));

    // Both task records, field by field.
    for (uint32_t r = 0; r < 2; ++r) {
        std::istringstream words(line_after(lines, "record " + std::to_string(r) + " "));
        std::vector<uint32_t> w;
        for (std::string word; words >> word;) w.push_back(uint32_t(std::stoul(word, nullptr, 16)));
        ASSERT_EQ(w.size(), 32u);
        uint32_t record = 0x800D4060 + 0x80 * r, area = r == 0 ? 0x80250000 : 0x80290000;
        uint32_t framebuffer = r == 0 ? 0x80125CC0 : 0x8014B4C0;
        const std::pair<uint32_t, uint32_t> fields[] = {
            {0x00, 0},          {0x08, 99},          {0x0C, framebuffer}, {0x10, 1},          {0x18, 0x80018800},
            {0x1C, 0xD0},       {0x20, 0x800196F0},  {0x28, 0x8001C940},  {0x2C, 0x800},      {0x30, 0x800401E0},
            {0x34, 0x400},      {0x38, 0x800411E0},  {0x3C, 0x800491E0},  {0x40, area + 0x5900},
            {0x48, 0x800405E0}, {0x4C, 0xC00},       {0x50, 0x80022EC8},  {0x54, record + 0x5C},
            {0x58, area},       {0x5C, 0x00020000},  {0x7C, framebuffer},
        };
        for (auto [offset, value] : fields) {
            EXPECT_EQ(w[offset / 4], value) << "record " << r << " +0x" << std::hex << offset;
        }
        EXPECT_TRUE(w[0x14 / 4] == 0 || w[0x14 / 4] == 2);
        EXPECT_EQ(w[0x44 / 4] % 8, 0u);
        EXPECT_GE(w[0x44 / 4], 48u);
    }

    // The screens: the attract cycle, each screen left by its timer, until START picks a port.
    std::vector<std::pair<uint32_t, int>> screens;
    uint32_t start_sound_frame = 0;
    for (const std::string& line : lines) {
        uint32_t frame = 0, value = 0;
        if (std::sscanf(line.c_str(), "frame %u screen %u", &frame, &value) == 2) screens.emplace_back(frame, int(value));
        if (std::sscanf(line.c_str(), "frame %u sound 0x%X", &frame, &value) == 2 && value == 0x59) start_sound_frame = frame;
    }
    EXPECT_TRUE(has_line(lines, "frame 1 sound 0x8001"));
    ASSERT_GE(screens.size(), 10u);
    ASSERT_EQ(screens.back().second, 0);
    EXPECT_GE(start_sound_frame, e2e::start_press_frame);
    EXPECT_LE(start_sound_frame, e2e::start_press_frame + 3);
    EXPECT_EQ(screens.back().first, start_sound_frame);
    std::vector<int> attract;
    for (std::size_t i = 0; i + 1 < screens.size(); ++i) {
        attract.push_back(screens[i].second);
        if (i > 0) {
            uint32_t gap = screens[i].first - screens[i - 1].first;
            EXPECT_TRUE(gap == 15 || gap == 16) << "screen " << screens[i].second << " after " << gap << " frames";
        }
    }
    EXPECT_EQ(screens.front().first, 1u);
    EXPECT_EQ(attract, attract_screens(attract.size()));
}

// The run is the same frame by frame: two runs leave the same game memory at every hundredth
// frame (the probe leaves out only the words it lists, each with its reason: the count read
// from the clock, and the runtime's host pointers) and the same retraces per frame.
TEST_F(GameRunE2eTest, TwoRunsLeaveTheSameState) {
    std::string lines[2];
    for (std::string& line : lines) {
        RunResult run = run_game();
        ASSERT_EQ(run.status, 0) << run.out << run.err;
        line = line_after(e2e_lines(run.out), "frames 600 ");
        ASSERT_FALSE(line.empty()) << run.out;
    }
    EXPECT_EQ(lines[0], lines[1]);
}

TEST_F(GameRunE2eTest, APalConsoleTimesItsFramesInFiftiethsOfASecond) {
    RunResult run = run_game({{"VESSIK_E2E_TELEVISION", "pal"}, {"VESSIK_E2E_FRAMES", "60"}});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    std::vector<std::string> lines = e2e_lines(run.out);
    EXPECT_TRUE(has_line(lines, "done, 0 failures")) << run.out;
    uint32_t time_bits = 0, retraces = 0;
    ASSERT_EQ(std::sscanf(line_after(lines, "frame_time ").c_str(), "0x%X retraces %u", &time_bits, &retraces), 2);
    EXPECT_GE(retraces, 1u);
    EXPECT_EQ(bits_float(time_bits), float(retraces) * 0.02f);
}

} // namespace
} // namespace vessik
