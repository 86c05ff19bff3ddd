// The online tests' helper program, run as a child process:
//   online_peer [--netns PATH] [--data DIR] peer        one machine of a session, driven by
//                                                        commands on standard input
//   online_peer netns veth|lo                            holds a network namespace of its own
//   online_peer [--netns PATH] gateway EXT STATUS ERROR  a fake UPnP gateway (fake_gateway.cpp)
// Every mode ends when its standard input closes. Replies and events are whole lines on
// standard output.
#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "vessik/online/clock.hpp"
#include "vessik/online/lan.hpp"
#include "vessik/online/log.hpp"
#include "vessik/online/netplay_state.hpp"
#include "vessik/online/session.hpp"
#include "vessik/online/upnp.hpp"
#include "zarnikui/program_config.hpp"

extern char** environ;

int run_fake_gateway(const std::string& external, const std::string& status, int add_error);

namespace {

using namespace vessik::online;

std::mutex out_mutex;

void say(const std::string& line) {
    std::lock_guard lock(out_mutex);
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

// Called on the network thread with the netplay mutex held.
void observe(const SessionEvent& event) {
    if (event.kind == SessionEventKind::Received) {
        say("recv " + std::to_string(event.message));
    } else {
        say("changed " + std::to_string(uint32_t(netplay_state.state)) + " " + netplay_state.status_text);
    }
}

std::string roster_line() {
    std::string line = "roster";
    std::vector<RosterSlot> slots = roster();
    for (std::size_t i = 0; i < slots.size(); i++) {
        const RosterSlot& s = slots[i];
        if (!s.active) continue;
        line += " " + std::to_string(i) + ":" + s.name + ":" + std::to_string(s.machine) + ":" + std::to_string(s.connected);
    }
    return line;
}

std::string lan_line() {
    std::string line = "lan";
    for (const LanLobby& l : lan_lobbies()) {
        line += " " + l.address + ":" + std::to_string(l.port) + ":" + l.name + ":" + std::to_string(l.players) + ":" +
                std::to_string(l.max_players) + ":" + (l.compatible ? "1" : "0") + (l.in_race ? "1" : "0");
    }
    return line;
}

std::string rest_of(std::istringstream& in) {
    std::string rest;
    std::getline(in, rest);
    return rest.empty() ? rest : rest.substr(1);
}

void run_command(const std::string& line) {
    std::istringstream in(line);
    std::string command;
    in >> command;
    if (command == "host") {
        unsigned port = 0, max = 8;
        std::string map;
        in >> port >> max >> map;
        bool ok = host(HostRequest{"", uint16_t(port), int32_t(max), map == "map"});
        say("host " + std::to_string(ok) + " " + std::to_string(vessik::online::port()) + " " + status_text());
    } else if (command == "join") {
        std::string address = rest_of(in);
        bool ok = join(address);
        say("join " + std::to_string(ok) + " " + status_text());
    } else if (command == "leave") {
        leave();
        say("left " + status_text());
    } else if (command == "name") {
        set_player_name(rest_of(in));
        say("ok");
    } else if (command == "players") {
        int n = 1;
        in >> n;
        set_local_players(std::vector<LocalPlayer>(std::size_t(std::max(n, 0))));
        say("ok");
    } else if (command == "status") {
        int status = 0;
        in >> status;
        set_lobby_status(uint8_t(status));
        say("ok");
    } else if (command == "start") {
        bool ok = start_race(RaceSettings{});
        say("start " + std::to_string(ok) + " " + status_text());
    } else if (command == "loaded") {
        uint32_t start = 0, track = 0, cars = 0;
        in >> start >> track >> cars;
        send_loaded(start, track, cars);
        say("ok");
    } else if (command == "advance") {
        long long ms = 0;
        in >> ms;
        advance_clock(ms * ns_per_ms);
        say("ok");
    } else if (command == "hold") {
        hold_clock();
        say("ok");
    } else if (command == "state") {
        say("state " + std::to_string(lobby_state()) + " " + std::to_string(local_slot()) + " " + status_text());
    } else if (command == "roster") {
        say(roster_line());
    } else if (command == "lan") {
        say(lan_line());
    } else if (command == "upnp") {
        say("upnp " + std::to_string(upnp_state()) + " " + upnp_address() + "|" + upnp_text());
    } else if (command == "log") {
        log("%s\n", rest_of(in).c_str());
        say("ok");
    } else {
        say("unknown " + command);
    }
}

int run_peer() {
    set_session_observer(observe);
    std::string line;
    while (std::getline(std::cin, line)) run_command(line);
    leave();
    return 0;
}

int run(const char* program, std::vector<std::string> args) {
    std::vector<char*> argv{const_cast<char*>(program)};
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawn(&child, program, nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A network namespace with loopback up and, for "veth", a pair of linked interfaces
// 10.77.0.2 (this machine, with the default route) and 10.77.0.1 (the router).
int hold_namespace(const std::string& kind) {
    if (unshare(CLONE_NEWNET) != 0) {
        say("failed unshare");
        return 1;
    }
    const char* ip = "/bin/ip";
    bool ok = run(ip, {"link", "set", "lo", "up"}) == 0;
    if (kind == "veth") {
        ok = ok && run(ip, {"link", "add", "v0", "type", "veth", "peer", "name", "v1"}) == 0 &&
             run(ip, {"addr", "add", "10.77.0.2/24", "brd", "+", "dev", "v0"}) == 0 &&
             run(ip, {"addr", "add", "10.77.0.1/24", "brd", "+", "dev", "v1"}) == 0 &&
             run(ip, {"link", "set", "v0", "up"}) == 0 && run(ip, {"link", "set", "v1", "up"}) == 0 &&
             run(ip, {"route", "add", "default", "dev", "v0"}) == 0;
    }
    say(ok ? "ready" : "failed setup");
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    while (args.size() >= 2 && args[0].rfind("--", 0) == 0) {
        if (args[0] == "--netns") {
            int fd = open(args[1].c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0 || setns(fd, CLONE_NEWNET) != 0) {
                say("failed setns");
                return 1;
            }
            close(fd);
        } else if (args[0] == "--data") {
            setenv("XDG_DATA_HOME", args[1].c_str(), 1);
            zarnikui::programconfig::set_program_id("VessikZarniked");
        }
        args.erase(args.begin(), args.begin() + 2);
    }
    if (args.size() == 1 && args[0] == "peer") return run_peer();
    if (args.size() == 2 && args[0] == "netns") return hold_namespace(args[1]);
    if (args.size() == 4 && args[0] == "gateway") return run_fake_gateway(args[1], args[2], std::atoi(args[3].c_str()));
    std::fprintf(stderr, "usage: online_peer [--netns PATH] [--data DIR] peer|netns KIND|gateway EXT STATUS ERROR\n");
    return 2;
}
