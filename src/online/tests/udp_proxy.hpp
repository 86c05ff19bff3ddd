#pragma once
// A lossy UDP link for the online tests: clients send to the proxy's port on 127.0.0.1, which
// forwards to the target port through one upstream socket per client; every datagram, each way,
// is dropped with probability `loss` or else delivered after `delay` ± `jitter`. Each way of each
// client draws from a generator of its own, seeded from `seed` and the order the clients came in,
// so how a flow's datagrams fare does not hang on how the threads interleave. Its own thread,
// joined on destruction.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <map>
#include <queue>
#include <random>
#include <thread>
#include <vector>

namespace online_test {

class UdpProxy {
public:
    UdpProxy(uint16_t target_port, double loss, std::chrono::milliseconds delay, std::chrono::milliseconds jitter,
             uint32_t seed)
        : target_port_(target_port), loss_(loss), delay_(delay), jitter_(jitter), seed_(seed) {
        front_ = bound_socket();
        sockaddr_in address{};
        socklen_t length = sizeof address;
        getsockname(front_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { run(); });
    }
    ~UdpProxy() {
        stop_.store(true);
        thread_.join();
        ::close(front_);
        for (auto& [key, flow] : flows_) ::close(flow.fd);
    }
    uint16_t port() const { return port_; }
    // The loss of the datagrams the proxy takes in from now on.
    void set_loss(double loss) { loss_.store(loss); }

private:
    using Clock = std::chrono::steady_clock;
    struct Flow {
        int fd;
        sockaddr_in client;
        std::mt19937 up, down;
    };
    struct Datagram {
        Clock::time_point due;
        int fd;
        sockaddr_in to;
        std::vector<uint8_t> bytes;
        bool operator>(const Datagram& other) const { return due > other.due; }
    };

    static int bound_socket() {
        int fd = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        return fd;
    }

    static sockaddr_in loopback(uint16_t port) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        return address;
    }

    void schedule(std::mt19937& random, int fd, const sockaddr_in& to, const uint8_t* data, std::size_t size) {
        bool lost = std::uniform_real_distribution<double>(0, 1)(random) < loss_.load();
        auto spread = std::uniform_int_distribution<int64_t>(-jitter_.count(), jitter_.count())(random);
        if (lost) return;
        queue_.push(Datagram{Clock::now() + delay_ + std::chrono::milliseconds(spread), fd, to,
                             std::vector<uint8_t>(data, data + size)});
    }

    void run() {
        uint8_t buffer[65536];
        while (!stop_.load()) {
            std::vector<pollfd> fds{{front_, POLLIN, 0}};
            std::vector<Flow*> flows;
            for (auto& [key, flow] : flows_) {
                fds.push_back({flow.fd, POLLIN, 0});
                flows.push_back(&flow);
            }
            int wait = 20;
            if (!queue_.empty()) {
                auto left = std::chrono::duration_cast<std::chrono::milliseconds>(queue_.top().due - Clock::now()).count();
                wait = int(std::clamp<int64_t>(left, 0, 20));
            }
            ::poll(fds.data(), fds.size(), wait);
            if (fds[0].revents & POLLIN) {
                sockaddr_in from{};
                socklen_t length = sizeof from;
                ssize_t got = recvfrom(front_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &length);
                if (got > 0) {
                    uint64_t key = uint64_t(from.sin_addr.s_addr) << 16 | from.sin_port;
                    auto it = flows_.find(key);
                    if (it == flows_.end()) {
                        uint32_t n = uint32_t(flows_.size());
                        it = flows_.emplace(key, Flow{bound_socket(), from, std::mt19937(seed_ + 2 * n), std::mt19937(seed_ + 2 * n + 1)}).first;
                    }
                    schedule(it->second.up, it->second.fd, loopback(target_port_), buffer, std::size_t(got));
                }
            }
            for (std::size_t i = 1; i < fds.size(); i++) {
                if (!(fds[i].revents & POLLIN)) continue;
                ssize_t got = recv(fds[i].fd, buffer, sizeof buffer, 0);
                if (got > 0) schedule(flows[i - 1]->down, front_, flows[i - 1]->client, buffer, std::size_t(got));
            }
            while (!queue_.empty() && queue_.top().due <= Clock::now()) {
                const Datagram& d = queue_.top();
                sendto(d.fd, d.bytes.data(), d.bytes.size(), 0, reinterpret_cast<const sockaddr*>(&d.to), sizeof d.to);
                queue_.pop();
            }
        }
    }

    uint16_t target_port_;
    std::atomic<double> loss_;
    std::chrono::milliseconds delay_, jitter_;
    uint32_t seed_;
    int front_ = -1;
    uint16_t port_ = 0;
    std::map<uint64_t, Flow> flows_;
    std::priority_queue<Datagram, std::vector<Datagram>, std::greater<>> queue_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

} // namespace online_test
