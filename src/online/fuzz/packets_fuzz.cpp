// The packet reader on arbitrary messages: the host's (VESSIK_FUZZ_HOSTING 1) from seated and
// unseated machines, or a client's from its host.
#include "session_fuzz.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace online_fuzz;
    if (size == 0) return 0;
    std::lock_guard lock(netplay_state.mutex);
    DummyPeers& peers = dummy_peers();
    set_up_session(VESSIK_FUZZ_HOSTING, data[0], peers);
    read_messages(data + 1, size - 1, peers);
    return 0;
}
