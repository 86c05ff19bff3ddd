// Router port mapping over miniupnpc: discovery, the gateway choice, the mapping with a one-hour
// lease renewed every 3000 s, and its deletion when the lobby closes.
//
// miniupnpc 2.2.4's gateway choice answers 1 for a connected gateway, 2 for one that is not
// connected and 3 for a device that is not a gateway; only 1 is mapped. Whether the router is
// behind another network is told by the external address it reports after the mapping.
#include "vessik/online/upnp.hpp"

#include <arpa/inet.h>
#include <miniupnpc/miniupnpc.h>
#include <miniupnpc/upnpcommands.h>
#include <miniupnpc/upnperrors.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <limits>
#include <mutex>
#include <thread>

#include "vessik/online/clock.hpp"
#include "vessik/online/records.hpp"

namespace vessik::online {

namespace {

constexpr const char* mapping_description = "Vessik Zarniked";
constexpr const char* lease_seconds = "3600";
constexpr int64_t renewal_ns = 3000 * ns_per_s;

struct Upnp {
    std::mutex mutex;
    std::condition_variable wake;
    int state = 0;
    std::string text;
    std::string external_address;
    bool mapped = false;
    std::string control_url;
    std::string service_type;
    std::string port_text;
    std::string internal_client;
    bool stop = false;
    std::thread thread;
};

// Never destroyed: the exit handler stops the thread after static objects may have gone.
Upnp& upnp() {
    static Upnp& u = *new Upnp;
    static std::once_flag waker;
    std::call_once(waker, [] {
        add_clock_waker([] {
            std::lock_guard lock(u.mutex);
            u.wake.notify_all();
        });
    });
    return u;
}

void set_upnp_status(int state, std::string text) {
    Upnp& u = upnp();
    std::lock_guard lock(u.mutex);
    u.state = state;
    u.text = std::move(text);
}

std::string forward_advice(const std::string& port) {
    return ": forward UDP port " + port + " to this computer to host over the internet.";
}

void upnp_thread(uint16_t port) {
    Upnp& u = upnp();
    const std::string p = std::to_string(port);
    set_upnp_status(1, "Looking for the router...");
    int error = 0;
    UPNPDev* devices = upnpDiscover(2000, nullptr, nullptr, 0, 0, 2, &error);
    if (devices == nullptr) {
        set_upnp_status(4, "No router answered (UPnP off or not supported)" + forward_advice(p));
        return;
    }
    UPNPUrls urls{};
    IGDdatas data{};
    char lan_address[64] = {};
    int gateway = UPNP_GetValidIGD(devices, &urls, &data, lan_address, sizeof lan_address);
    freeUPNPDevlist(devices);
    if (gateway != 1) {
        if (gateway != 0) FreeUPNPUrls(&urls);
        set_upnp_status(4, "The router doesn't allow opening ports (UPnP)" + forward_advice(p));
        return;
    }
    int refused = UPNP_AddPortMapping(urls.controlURL, data.first.servicetype, p.c_str(), p.c_str(), lan_address,
                                      mapping_description, "UDP", nullptr, lease_seconds);
    if (refused != 0) {
        FreeUPNPUrls(&urls);
        set_upnp_status(4, std::string("The router refused to open the port (") + strupnperror(refused) + ")" +
                               forward_advice(p));
        return;
    }
    char external[40] = {};
    if (UPNP_GetExternalIPAddress(urls.controlURL, data.first.servicetype, external) != 0) external[0] = '\0';
    std::string address(external, strnlen(external, sizeof external));
    {
        std::lock_guard lock(u.mutex);
        u.mapped = true;
        u.control_url = urls.controlURL != nullptr ? urls.controlURL : "";
        u.service_type = data.first.servicetype;
        u.port_text = p;
        u.internal_client = lan_address;
        u.external_address = address;
    }
    FreeUPNPUrls(&urls);
    if (is_private_ipv4(address)) {
        set_upnp_status(3, "Port opened on the router, but the router is behind another network (its address " + address +
                               " is private), so players outside the LAN can't reach this computer. Another player can "
                               "host instead.");
    } else {
        set_upnp_status(2, "Port " + p + " opened on the router. Players outside the LAN join with " + address +
                               (port == default_port ? "" : ":" + p) + ".");
    }
    std::unique_lock lock(u.mutex);
    for (;;) {
        int64_t now = now_ns();
        int64_t deadline = now > std::numeric_limits<int64_t>::max() - renewal_ns ? std::numeric_limits<int64_t>::max()
                                                                                : now + renewal_ns;
        while (!u.stop && now_ns() < deadline) {
            int64_t left_ms = (deadline - now_ns()) / ns_per_ms + 1;
            u.wake.wait_for(lock, std::chrono::milliseconds(std::min<int64_t>(left_ms, 60'000)));
        }
        if (u.stop || !u.mapped) return;
        std::string control = u.control_url, service = u.service_type, mapped_port = u.port_text,
                    client = u.internal_client;
        lock.unlock();
        UPNP_AddPortMapping(control.c_str(), service.c_str(), mapped_port.c_str(), mapped_port.c_str(), client.c_str(),
                            mapping_description, "UDP", nullptr, lease_seconds);
        lock.lock();
    }
}

} // namespace

void start_upnp(uint16_t port) {
    stop_upnp();
    Upnp& u = upnp();
    std::lock_guard lock(u.mutex);
    u.stop = false;
    u.thread = std::thread(upnp_thread, port);
}

void stop_upnp() {
    Upnp& u = upnp();
    {
        std::lock_guard lock(u.mutex);
        u.stop = true;
    }
    u.wake.notify_all();
    if (u.thread.joinable()) u.thread.join();
    std::lock_guard lock(u.mutex);
    if (u.mapped) {
        UPNP_DeletePortMapping(u.control_url.c_str(), u.service_type.c_str(), u.port_text.c_str(), "UDP", nullptr);
        u.mapped = false;
    }
    u.text.clear();
    u.state = 0;
    u.external_address.clear();
}

int upnp_state() {
    Upnp& u = upnp();
    std::lock_guard lock(u.mutex);
    return u.state;
}

std::string upnp_status_text() {
    Upnp& u = upnp();
    std::lock_guard lock(u.mutex);
    return u.text;
}

std::string upnp_external_address() {
    Upnp& u = upnp();
    std::lock_guard lock(u.mutex);
    return u.external_address;
}

bool is_private_ipv4(const std::string& address) {
    in_addr parsed{};
    if (inet_pton(AF_INET, address.c_str(), &parsed) != 1) return false;
    uint32_t a = ntohl(parsed.s_addr);
    struct Range {
        uint32_t base;
        int bits;
    };
    constexpr Range ranges[] = {{0x0A000000, 8},  {0xAC100000, 12}, {0xC0A80000, 16}, {0x64400000, 10},
                                {0xA9FE0000, 16}, {0x7F000000, 8},  {0x00000000, 8}};
    for (const Range& r : ranges) {
        if ((a >> (32 - r.bits)) == (r.base >> (32 - r.bits))) return true;
    }
    return false;
}

} // namespace vessik::online
