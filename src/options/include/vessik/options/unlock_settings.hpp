#pragma once
// The cheats page's unlock settings, read by the unlock rules of the progress store from any
// thread. Each is one atomic cell; the cheats page's change callbacks write them ("unlock_system"
// starts on, the three overrides off).
namespace vessik::cheats {

bool unlock_system_on();
bool unlock_all_cars_on();
bool unlock_all_tracks_on();
bool unlock_all_parts_on();

// Writers for the cheats page's callbacks (and tests).
void set_unlock_system(bool on);
void set_unlock_all_cars(bool on);
void set_unlock_all_tracks(bool on);
void set_unlock_all_parts(bool on);

} // namespace vessik::cheats
