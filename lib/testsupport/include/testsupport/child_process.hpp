#pragma once
// Runs a helper program that prints one number per completed write, and kills it with SIGKILL
// in the middle of its work.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace testsupport {

// Starts the program, reads its numbers until `lines` have come, waits `delay`, kills it and
// returns the last number it reported (0 when none, -1 when it could not be started).
inline long run_and_kill(const std::string& program, const std::vector<std::string>& args, int lines,
                         std::chrono::microseconds delay) {
    int pipe_fds[2];
    if (::pipe(pipe_fds) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe_fds[1]);
    if (spawned != 0) {
        ::close(pipe_fds[0]);
        return -1;
    }
    std::FILE* out = ::fdopen(pipe_fds[0], "r");
    long last = 0;
    char line[64];
    for (int n = 0; n < lines && std::fgets(line, sizeof line, out) != nullptr; n++) {
        last = std::strtol(line, nullptr, 10);
    }
    std::this_thread::sleep_for(delay);
    ::kill(child, SIGKILL);
    // Numbers already in the pipe were completed before the kill.
    while (std::fgets(line, sizeof line, out) != nullptr) {
        last = std::strtol(line, nullptr, 10);
    }
    std::fclose(out);
    int status = 0;
    ::waitpid(child, &status, 0);
    return last;
}

} // namespace testsupport
