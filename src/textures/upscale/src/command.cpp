#include "vessik/upscale/command.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>
#include <utility>

extern char** environ;

namespace vessik::upscale {

namespace {

// The outside program runs below the game's threads.
constexpr int kChildNiceness = 10;
constexpr auto kPollStep = std::chrono::milliseconds(50);

bool blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

} // namespace

bool split_command_line(std::string_view line, std::vector<std::string>& words) {
    words.clear();
    std::string word;
    bool inWord = false;
    size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (blank(c)) {
            if (inWord) {
                words.push_back(std::move(word));
                word.clear();
                inWord = false;
            }
            i++;
            continue;
        }
        inWord = true;
        if (c == '\'') {
            size_t end = line.find('\'', i + 1);
            if (end == std::string_view::npos) {
                words.clear();
                return false;
            }
            word.append(line.substr(i + 1, end - i - 1));
            i = end + 1;
        } else if (c == '"') {
            i++;
            for (;; i++) {
                if (i >= line.size()) {
                    words.clear();
                    return false;
                }
                if (line[i] == '"') {
                    i++;
                    break;
                }
                if (line[i] == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\')) {
                    i++;
                }
                word.push_back(line[i]);
            }
        } else if (c == '\\') {
            if (i + 1 >= line.size()) {
                words.clear();
                return false;
            }
            word.push_back(line[i + 1]);
            i += 2;
        } else {
            word.push_back(c);
            i++;
        }
    }
    if (inWord) {
        words.push_back(std::move(word));
    }
    return true;
}

int run_command(const std::vector<std::string>& words, const std::atomic<bool>* cancel) {
    if (words.empty() || words[0].empty()) {
        return -1;
    }
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    for (const std::string& word : words) {
        argv.push_back(const_cast<char*>(word.c_str()));
    }
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // The child starts with default signal handling whatever the game has set.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults, none;
    sigfillset(&defaults);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    pid_t child = 0;
    int error = posix_spawnp(&child, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (error != 0) {
        return -1;
    }
    ::setpriority(PRIO_PROCESS, id_t(child), kChildNiceness);

    int status = 0;
    for (;;) {
        pid_t done = ::waitpid(child, &status, WNOHANG);
        if (done == child) {
            break;
        }
        if (done < 0 && errno != EINTR) {
            return 1;
        }
        if (cancel != nullptr && cancel->load()) {
            ::kill(child, SIGKILL);
            while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
            }
            return 1;
        }
        std::this_thread::sleep_for(kPollStep);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

int run_command(std::string_view line, const std::atomic<bool>* cancel) {
    std::vector<std::string> words;
    if (!split_command_line(line, words)) {
        return -1;
    }
    return run_command(words, cancel);
}

bool upscale_command_words(std::string_view command, const std::filesystem::path& input,
                           const std::filesystem::path& output, std::vector<std::string>& words) {
    words.clear();
    std::vector<std::string> split;
    if (!split_command_line(command, split)) {
        return false;
    }
    struct Mark {
        size_t word = 0, at = std::string::npos;
    };
    auto find = [&](std::string_view text) {
        for (size_t w = 0; w < split.size(); w++) {
            if (size_t at = split[w].find(text); at != std::string::npos) {
                return Mark{w, at};
            }
        }
        return Mark{};
    };
    const Mark in = find("{input}"), out = find("{output}");
    if (in.at == std::string::npos || out.at == std::string::npos) {
        return false;
    }
    // Both marks are found before either is replaced, so a folder's own name can never be taken
    // for a placeholder; the later one is replaced first to keep the earlier position valid.
    auto put = [&](const Mark& m, size_t length, const std::filesystem::path& folder) {
        split[m.word].replace(m.at, length, folder.string());
    };
    if (std::pair(out.word, out.at) > std::pair(in.word, in.at)) {
        put(out, 8, output), put(in, 7, input);
    } else {
        put(in, 7, input), put(out, 8, output);
    }
    words = std::move(split);
    return true;
}

} // namespace vessik::upscale
