#include "vessik/options/unlock_settings.hpp"

#include <atomic>

namespace vessik::cheats {

namespace {

std::atomic<bool> unlock_system{true};
std::atomic<bool> unlock_all_cars{false};
std::atomic<bool> unlock_all_tracks{false};
std::atomic<bool> unlock_all_parts{false};

} // namespace

bool unlock_system_on() { return unlock_system.load(); }
bool unlock_all_cars_on() { return unlock_all_cars.load(); }
bool unlock_all_tracks_on() { return unlock_all_tracks.load(); }
bool unlock_all_parts_on() { return unlock_all_parts.load(); }

void set_unlock_system(bool on) { unlock_system.store(on); }
void set_unlock_all_cars(bool on) { unlock_all_cars.store(on); }
void set_unlock_all_tracks(bool on) { unlock_all_tracks.store(on); }
void set_unlock_all_parts(bool on) { unlock_all_parts.store(on); }

} // namespace vessik::cheats
