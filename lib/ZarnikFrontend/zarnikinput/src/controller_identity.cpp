#include "zarnikinput/controller_identity.hpp"

#include <SDL2/SDL.h>
#include <xxhash.h>

#include <array>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace zarnik::input {

namespace {

struct AssignmentTable {
    std::mutex mutex;
    std::vector<ControllerAssignment> records;
    std::unordered_map<uint64_t, int32_t> by_hash;
};

AssignmentTable& table() {
    static AssignmentTable instance;
    return instance;
}

void store_le32(uint8_t* out, uint32_t value) {
    for (int i = 0; i < 4; i++) out[i] = uint8_t(value >> (8 * i));
}

} // namespace

uint64_t hash_controller_guid(uint32_t vendor, uint32_t product, uint32_t version, uint32_t crc16) {
    std::array<uint8_t, 16> bytes;
    store_le32(&bytes[0], vendor);
    store_le32(&bytes[4], product);
    store_le32(&bytes[8], version);
    store_le32(&bytes[12], crc16);
    return XXH3_64bits_withSeed(bytes.data(), bytes.size(), 0);
}

ControllerGuid get_controller_guid(SDL_GameController* controller) {
    SDL_Joystick* joystick = controller != nullptr ? SDL_GameControllerGetJoystick(controller) : nullptr;
    if (joystick == nullptr) {
        return {};
    }
    ControllerGuid guid;
    if (const char* serial = SDL_JoystickGetSerial(joystick)) guid.serial = serial;
    Uint16 vendor = 0, product = 0, version = 0, crc16 = 0;
    SDL_GetJoystickGUIDInfo(SDL_JoystickGetGUID(joystick), &vendor, &product, &version, &crc16);
    guid.vendor = vendor;
    guid.product = product;
    guid.version = version;
    guid.crc16 = crc16;
    guid.hash = hash_controller_guid(guid.vendor, guid.product, guid.version, guid.crc16);
    return guid;
}

int32_t find_controller_assignment(const ControllerGuid& guid) {
    AssignmentTable& t = table();
    std::lock_guard lock(t.mutex);
    auto found = t.by_hash.find(guid.hash);
    return found != t.by_hash.end() ? found->second : -1;
}

int32_t set_controller_profile_index(const ControllerGuid& guid, int32_t profile) {
    AssignmentTable& t = table();
    std::lock_guard lock(t.mutex);
    if (auto found = t.by_hash.find(guid.hash); found != t.by_hash.end()) {
        t.records[found->second].profile_index = profile;
        return found->second;
    }
    int32_t position = int32_t(t.records.size());
    t.records.push_back({guid, profile});
    t.by_hash.emplace(guid.hash, position);
    return position;
}

int32_t get_controller_profile_index(SDL_GameController* controller) {
    if (controller == nullptr) return -1;
    ControllerGuid guid = get_controller_guid(controller);
    if (guid.hash == 0) return -1;
    AssignmentTable& t = table();
    std::lock_guard lock(t.mutex);
    auto found = t.by_hash.find(guid.hash);
    return found != t.by_hash.end() ? t.records[found->second].profile_index : -1;
}

int32_t get_controller_assignment_count() {
    AssignmentTable& t = table();
    std::lock_guard lock(t.mutex);
    return int32_t(t.records.size());
}

ControllerAssignment get_controller_assignment(int32_t position) {
    AssignmentTable& t = table();
    std::lock_guard lock(t.mutex);
    if (position < 0 || position >= int32_t(t.records.size())) return {};
    return t.records[position];
}

void reset_controller_assignments_for_tests() {
    AssignmentTable& t = table();
    std::lock_guard lock(t.mutex);
    t.records.clear();
    t.by_hash.clear();
}

} // namespace zarnik::input
