// Every ENet event of a session goes through `read_packet`: connections get their time-outs,
// disconnections and messages go to the host's or the client's handlers, and every packet is
// freed after handling. Also the ways the network thread sends at once.
#include "vessik/online/netplay_state.hpp"

namespace vessik::online {

void read_packet(ENetEvent& event) {
    NetplayState& s = netplay_state;
    switch (event.type) {
    case ENET_EVENT_TYPE_CONNECT:
        enet_peer_timeout(event.peer, 0, 10000, 30000);
        if (s.is_host) host_connected(event.peer);
        else client_connected(event.peer);
        break;
    case ENET_EVENT_TYPE_DISCONNECT:
        if (s.is_host) host_disconnected(event.peer);
        else client_disconnected();
        break;
    case ENET_EVENT_TYPE_RECEIVE: {
        MessageReader reader(event.packet->data, event.packet->dataLength);
        uint8_t kind = reader.u8();
        if (s.is_host) {
            int sender = -1;
            for (int i = 0; i < roster_size && sender < 0; i++) {
                if (s.peers[i] == event.peer) sender = i;
            }
            host_receive(sender, event.peer, reader, kind);
        } else {
            client_receive(reader, kind);
        }
        enet_packet_destroy(event.packet);
        notify_observer({SessionEventKind::Received, kind});
        break;
    }
    default:
        break;
    }
}

void send_to_peer(ENetPeer* peer, uint8_t channel, const Bytes& bytes) {
    if (peer == nullptr) return;
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
    if (packet != nullptr && enet_peer_send(peer, channel, packet) != 0) enet_packet_destroy(packet);
}

void send_to_all_peers(uint8_t channel, const Bytes& bytes) {
    for (ENetPeer* peer : netplay_state.peers) send_to_peer(peer, channel, bytes);
}

void reject_peer(ENetPeer* peer, const std::string& reason) {
    Bytes message = start_message(MessageKind::Rejected);
    put_str8(message, reason);
    send_to_peer(peer, 0, message);
    enet_peer_disconnect_later(peer, 0);
}

Bytes settings_message() {
    Bytes message = start_message(MessageKind::LobbySettings);
    put_race_settings(message, netplay_state.race_settings);
    return message;
}

} // namespace vessik::online
