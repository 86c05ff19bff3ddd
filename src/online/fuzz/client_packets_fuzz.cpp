// A client's packet reader on arbitrary messages from its host.
#include "session_fuzz.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace online_fuzz;
    if (size == 0) return 0;
    std::lock_guard lock(netplay_state.mutex);
    DummyPeers& peers = dummy_peers();
    set_up_session(false, data[0], peers);
    read_messages(data + 1, size - 1, peers);
    return 0;
}
