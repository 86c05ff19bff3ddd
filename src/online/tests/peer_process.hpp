#pragma once
// A child process of the online helper program (online_peer): commands go to its standard
// input, its lines come back from its standard output. Reply lines and event lines ("recv ...",
// "changed ...") are read apart. The child is ended by its own pid only: its input is closed
// (every mode ends then) and, should it linger, it is killed.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace online_test {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// How long a test waits for what it expects of a child before it gives up. Only a safety net
// (the wait ends with the line it waits for): generous, for a heavily loaded machine.
inline constexpr std::chrono::milliseconds patience = 60s;

class PeerProcess {
public:
    explicit PeerProcess(const std::vector<std::string>& args) {
        int in[2], out[2];
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        std::vector<char*> argv{const_cast<char*>(VESSIK_ONLINE_PEER)};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, VESSIK_ONLINE_PEER, &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        to_child_ = in[1];
        from_child_ = out[0];
    }
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;

    ~PeerProcess() {
        finish();
        if (from_child_ >= 0) ::close(from_child_);
    }

    // Closes the child's input, which ends it, and returns its exit status (-1 when it had to
    // be killed or was not running).
    int finish() {
        if (to_child_ >= 0) ::close(to_child_);
        to_child_ = -1;
        if (pid_ <= 0) return -1;
        // Leaving a session takes a moment (long on a loaded machine); a child that does not end
        // is killed.
        auto deadline = Clock::now() + patience;
        int status = 0;
        pid_t done = 0;
        while ((done = ::waitpid(pid_, &status, WNOHANG)) == 0) {
            if (Clock::now() > deadline) {
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, nullptr, 0);
                pid_ = -1;
                return -1;
            }
            pollfd p{from_child_, POLLIN, 0};
            if (::poll(&p, 1, 20) > 0) {
                char buffer[512];
                if (::read(from_child_, buffer, sizeof buffer) <= 0) ::poll(nullptr, 0, 5);
            }
        }
        pid_ = -1;
        return done > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    bool running() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }

    // Ends the child at once, as a crash would.
    void kill_now() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

    void send(const std::string& line) {
        std::string text = line + "\n";
        if (::write(to_child_, text.data(), text.size()) < 0) return;
    }

    // The reply to a command: the next reply line that begins with `prefix` ("" when none came).
    std::string ask(const std::string& command, const std::string& prefix, std::chrono::milliseconds timeout = patience) {
        send(command);
        return take(false, [&](const std::string& line) { return line.rfind(prefix, 0) == 0; }, timeout);
    }

    // The next reply line that begins with `prefix`, without sending anything (for what a child
    // prints by itself, such as the fake router's actions).
    std::string wait_line(const std::string& prefix, std::chrono::milliseconds timeout = patience) {
        return take(false, [&](const std::string& line) { return line.rfind(prefix, 0) == 0; }, timeout);
    }

    // The next event line (after the last one taken) that begins with `prefix`.
    std::string wait_event(const std::string& prefix, std::chrono::milliseconds timeout = patience) {
        return take(true, [&](const std::string& line) { return line.rfind(prefix, 0) == 0; }, timeout);
    }

    // Asks `command` until its reply satisfies `done`, re-asking every 50 ms (for what the child
    // has no event for, such as the LAN list).
    std::string ask_until(const std::string& command, const std::string& prefix,
                          const std::function<bool(const std::string&)>& done, std::chrono::milliseconds timeout = patience) {
        auto deadline = Clock::now() + timeout;
        std::string reply;
        while (Clock::now() < deadline) {
            reply = ask(command, prefix);
            if (done(reply)) return reply;
            std::this_thread::sleep_for(50ms);
        }
        return reply;
    }

    // Every event line read so far, in order.
    const std::vector<std::string>& events() const { return events_; }

private:
    static bool is_event(const std::string& line) { return line.rfind("recv ", 0) == 0 || line.rfind("changed ", 0) == 0; }

    bool read_line(Clock::time_point deadline) {
        for (;;) {
            std::size_t end = buffer_.find('\n');
            if (end != std::string::npos) {
                std::string line = buffer_.substr(0, end);
                buffer_.erase(0, end + 1);
                (is_event(line) ? events_ : replies_).push_back(line);
                return true;
            }
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0 || from_child_ < 0) return false;
            pollfd p{from_child_, POLLIN, 0};
            if (::poll(&p, 1, int(left)) <= 0) return false;
            char chunk[4096];
            ssize_t got = ::read(from_child_, chunk, sizeof chunk);
            if (got <= 0) return false;
            buffer_.append(chunk, std::size_t(got));
        }
    }

    std::string take(bool event, const std::function<bool(const std::string&)>& match, std::chrono::milliseconds timeout) {
        auto deadline = Clock::now() + timeout;
        std::vector<std::string>& lines = event ? events_ : replies_;
        std::size_t& cursor = event ? event_cursor_ : reply_cursor_;
        for (;;) {
            while (cursor < lines.size()) {
                const std::string& line = lines[cursor++];
                if (match(line)) return line;
            }
            if (!read_line(deadline)) return {};
        }
    }

    pid_t pid_ = -1;
    int to_child_ = -1;
    int from_child_ = -1;
    std::string buffer_;
    std::vector<std::string> events_, replies_;
    std::size_t event_cursor_ = 0, reply_cursor_ = 0;
};

// The text after the first `n` space-separated words of a line.
inline std::string after_words(const std::string& line, int n) {
    std::size_t at = 0;
    for (int i = 0; i < n && at != std::string::npos; i++) {
        at = line.find(' ', at);
        if (at != std::string::npos) at++;
    }
    return at == std::string::npos ? std::string() : line.substr(at);
}

} // namespace online_test
