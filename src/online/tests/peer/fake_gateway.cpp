// A fake Internet gateway for the port-mapping tests, run inside the test's network namespace on
// the router's address 10.77.0.1: it answers SSDP searches, serves a device description and
// answers the SOAP actions a port mapping uses, printing one line per action it is asked for.
//   status "connected", "disconnected" (the gateway reports no connection) or "notigd" (the
//   device is no gateway); `external` the address GetExternalIPAddress gives, or two of them
//   with a comma (the first answer, then every later one); `add_error` non-zero makes
//   AddPortMapping fail with that UPnP error code.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

namespace {

constexpr const char* router = "10.77.0.1";
constexpr const char* wan_ip_service = "urn:schemas-upnp-org:service:WANIPConnection:1";

void say(const std::string& line) {
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

std::string between(const std::string& text, const std::string& open, const std::string& close) {
    std::size_t start = text.find(open);
    if (start == std::string::npos) return {};
    start += open.size();
    std::size_t end = text.find(close, start);
    return end == std::string::npos ? std::string() : text.substr(start, end - start);
}

std::string element(const std::string& body, const std::string& name) {
    return between(body, "<" + name + ">", "</" + name + ">");
}

std::string description(bool gateway) {
    std::string device = gateway ? "urn:schemas-upnp-org:device:InternetGatewayDevice:1" : "urn:schemas-upnp-org:device:MediaServer:1";
    std::string wan = gateway ? std::string("<deviceList><device><deviceType>urn:schemas-upnp-org:device:WANDevice:1</deviceType>"
                                            "<serviceList><service><serviceType>urn:schemas-upnp-org:service:WANCommonInterfaceConfig:1"
                                            "</serviceType><serviceId>urn:upnp-org:serviceId:WANCommonIFC1</serviceId>"
                                            "<controlURL>/ctl/CmnIfCfg</controlURL><eventSubURL>/evt/CmnIfCfg</eventSubURL>"
                                            "<SCPDURL>/WANCfg.xml</SCPDURL></service></serviceList>"
                                            "<deviceList><device><deviceType>urn:schemas-upnp-org:device:WANConnectionDevice:1"
                                            "</deviceType><serviceList><service><serviceType>") +
                                    wan_ip_service +
                                    "</serviceType><serviceId>urn:upnp-org:serviceId:WANIPConn1</serviceId>"
                                    "<controlURL>/ctl/IPConn</controlURL><eventSubURL>/evt/IPConn</eventSubURL>"
                                    "<SCPDURL>/WANIPCn.xml</SCPDURL></service></serviceList></device></deviceList>"
                                    "</device></deviceList>"
                              : std::string();
    return "<?xml version=\"1.0\"?><root xmlns=\"urn:schemas-upnp-org:device-1-0\"><specVersion><major>1</major>"
           "<minor>0</minor></specVersion><device><deviceType>" +
           device + "</deviceType><friendlyName>Fake router</friendlyName><UDN>uuid:fake-router</UDN>" + wan +
           "</device></root>";
}

std::string soap(const std::string& action, const std::string& fields) {
    return std::string("<?xml version=\"1.0\"?><s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\" "
                       "s:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\"><s:Body><u:") +
           action + "Response xmlns:u=\"" + wan_ip_service + "\">" + fields + "</u:" + action +
           "Response></s:Body></s:Envelope>";
}

std::string soap_fault(int code) {
    return "<?xml version=\"1.0\"?><s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\" "
           "s:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\"><s:Body><s:Fault><faultcode>s:Client</faultcode>"
           "<faultstring>UPnPError</faultstring><detail><UPnPError xmlns=\"urn:schemas-upnp-org:control-1-0\"><errorCode>" +
           std::to_string(code) + "</errorCode><errorDescription>Refused</errorDescription></UPnPError></detail></s:Fault>"
                                  "</s:Body></s:Envelope>";
}

std::string http_reply(int code, const std::string& body) {
    return "HTTP/1.1 " + std::to_string(code) + (code == 200 ? " OK" : " Internal Server Error") +
           "\r\nContent-Type: text/xml; charset=\"utf-8\"\r\nConnection: close\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
}

// One HTTP request, read whole (headers and Content-Length body) within a second.
std::string read_request(int fd) {
    std::string data;
    char buffer[4096];
    for (;;) {
        std::size_t end = data.find("\r\n\r\n");
        if (end != std::string::npos) {
            std::string length = between(data, "Content-Length:", "\r\n");
            if (length.empty()) length = between(data, "CONTENT-LENGTH:", "\r\n");
            if (data.size() >= end + 4 + std::size_t(std::atoi(length.c_str()))) return data;
        }
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 1000) <= 0) return data;
        ssize_t got = read(fd, buffer, sizeof buffer);
        if (got <= 0) return data;
        data.append(buffer, std::size_t(got));
    }
}

} // namespace

int run_fake_gateway(const std::string& external, const std::string& status, int add_error) {
    int ssdp = socket(AF_INET, SOCK_DGRAM, 0);
    int one = 1;
    setsockopt(ssdp, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in any{};
    any.sin_family = AF_INET;
    any.sin_port = htons(1900);
    if (bind(ssdp, reinterpret_cast<sockaddr*>(&any), sizeof any) != 0) {
        say("failed ssdp");
        return 1;
    }
    ip_mreq group{};
    inet_pton(AF_INET, "239.255.255.250", &group.imr_multiaddr);
    setsockopt(ssdp, IPPROTO_IP, IP_ADD_MEMBERSHIP, &group, sizeof group);

    int http = socket(AF_INET, SOCK_STREAM, 0);
    setsockopt(http, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in web{};
    web.sin_family = AF_INET;
    inet_pton(AF_INET, router, &web.sin_addr);
    socklen_t length = sizeof web;
    if (bind(http, reinterpret_cast<sockaddr*>(&web), sizeof web) != 0 || listen(http, 8) != 0 ||
        getsockname(http, reinterpret_cast<sockaddr*>(&web), &length) != 0) {
        say("failed http");
        return 1;
    }
    std::string location = std::string("http://") + router + ":" + std::to_string(ntohs(web.sin_port)) + "/rootDesc.xml";
    say("ready");

    int address_queries = 0;
    pollfd fds[3] = {{ssdp, POLLIN, 0}, {http, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
    for (;;) {
        if (poll(fds, 3, -1) < 0) continue;
        if (fds[2].revents != 0) {
            char c;
            if (read(STDIN_FILENO, &c, 1) <= 0) return 0;
        }
        if (fds[0].revents & POLLIN) {
            char buffer[2048];
            sockaddr_in from{};
            socklen_t from_length = sizeof from;
            ssize_t got = recvfrom(ssdp, buffer, sizeof buffer - 1, 0, reinterpret_cast<sockaddr*>(&from), &from_length);
            if (got > 0) {
                std::string search(buffer, std::size_t(got));
                if (search.rfind("M-SEARCH", 0) == 0) {
                    std::string target = between(search, "\r\nST:", "\r\n");
                    target.erase(0, target.find_first_not_of(' '));
                    say("ssdp " + target);
                    std::string reply = "HTTP/1.1 200 OK\r\nCACHE-CONTROL: max-age=120\r\nST: " + target +
                                        "\r\nUSN: uuid:fake-router::" + target + "\r\nEXT:\r\nSERVER: Linux UPnP/1.1 Fake/1\r\n"
                                        "LOCATION: " + location + "\r\n\r\n";
                    sendto(ssdp, reply.data(), reply.size(), 0, reinterpret_cast<sockaddr*>(&from), from_length);
                }
            }
        }
        if (fds[1].revents & POLLIN) {
            int client = accept(http, nullptr, nullptr);
            if (client < 0) continue;
            std::string request = read_request(client);
            std::string body = request.substr(std::min(request.size(), request.find("\r\n\r\n") + 4));
            std::string reply;
            if (request.rfind("GET", 0) == 0) {
                say("get " + between(request, "GET ", " "));
                reply = http_reply(200, description(status != "notigd"));
            } else {
                std::string action = between(request, "#", "\"");
                if (action == "AddPortMapping") {
                    say("soap AddPortMapping " + element(body, "NewExternalPort") + " " + element(body, "NewInternalPort") +
                        " " + element(body, "NewInternalClient") + " " + element(body, "NewProtocol") + " " +
                        element(body, "NewLeaseDuration") + " " + element(body, "NewPortMappingDescription"));
                    reply = add_error != 0 ? http_reply(500, soap_fault(add_error)) : http_reply(200, soap(action, ""));
                } else if (action == "DeletePortMapping") {
                    say("soap DeletePortMapping " + element(body, "NewExternalPort") + " " + element(body, "NewProtocol"));
                    reply = http_reply(200, soap(action, ""));
                } else if (action == "GetExternalIPAddress") {
                    say("soap GetExternalIPAddress");
                    std::size_t comma = external.find(',');
                    std::string address = comma == std::string::npos ? external
                                          : address_queries++ == 0   ? external.substr(0, comma)
                                                                     : external.substr(comma + 1);
                    reply = http_reply(200, soap(action, "<NewExternalIPAddress>" + address + "</NewExternalIPAddress>"));
                } else if (action == "GetStatusInfo") {
                    say("soap GetStatusInfo");
                    std::string state = status == "connected" ? "Connected" : "Disconnected";
                    reply = http_reply(200, soap(action, "<NewConnectionStatus>" + state +
                                                             "</NewConnectionStatus><NewLastConnectionError>ERROR_NONE"
                                                             "</NewLastConnectionError><NewUptime>100</NewUptime>"));
                } else {
                    say("soap " + action);
                    reply = http_reply(500, soap_fault(401));
                }
            }
            std::size_t sent = 0;
            while (sent < reply.size()) {
                ssize_t n = write(client, reply.data() + sent, reply.size() - sent);
                if (n <= 0) break;
                sent += std::size_t(n);
            }
            close(client);
        }
    }
}
