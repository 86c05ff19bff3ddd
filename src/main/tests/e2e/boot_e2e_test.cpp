// The program as a whole: the e2e executable (the program with a test game) run in simulation
// mode on a synthetic cartridge, from the command line to the game's main routine and back out.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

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
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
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
    std::map<std::string, std::string> environment{{"VESSIK_SIM", "1"}, {"VESSIK_DATA_DIR", data.string()}};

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
                                     {{"VESSIK_SIM", "1"}, {"VESSIK_DATA_DIR", "relative-data"}});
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
    RunResult r = run_program(root_, {rom.string()}, {}, VESSIK_E2E_EXECUTABLE, once_exists(data / "mods"));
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

} // namespace
} // namespace vessik
