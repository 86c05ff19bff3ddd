#pragma once
// A private Xvfb server for window tests: it picks a free display itself and reports it once
// it accepts connections. Stopped (by its own process id) when the object goes away.
#include <sys/types.h>

#include <string>

namespace keel::test {

class XvfbServer {
public:
    XvfbServer() = default;
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // False when Xvfb is missing or did not become ready within the timeout.
    bool start(int timeoutMs = 5000);
    const std::string& display() const { return displayName; }

private:
    void stop();

    pid_t pid = -1;
    std::string displayName;
};

} // namespace keel::test
