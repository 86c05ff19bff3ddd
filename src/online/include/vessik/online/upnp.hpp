#pragma once
// Router port mapping for a hosted lobby: a thread finds the router by UPnP, maps the lobby's
// UDP port to this machine with a one-hour lease renewed every 3000 s (on the online clock), and
// reports a state with one English sentence for the Online tab. Stopping deletes the mapping.
#include <cstdint>
#include <string>

namespace vessik::online {

enum class UpnpState : int { Idle = 0, Looking = 1, Mapped = 2, MappedPrivate = 3, Failed = 4 };

// Stops any earlier mapping, then starts the thread for `port`. May be called with the netplay
// mutex held; the thread never takes it.
void start_upnp(uint16_t port);
void stop_upnp();
int upnp_state();
std::string upnp_status_text();
std::string upnp_external_address();

// Whether an IPv4 address text lies in a range the internet cannot reach (10/8, 172.16/12,
// 192.168/16, 100.64/10, 169.254/16, 127/8, 0/8); text that is not an address (an unreadable
// one is empty) is not.
bool is_private_ipv4(const std::string& address);

} // namespace vessik::online
