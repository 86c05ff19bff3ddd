#pragma once
// The two picker implementations on GTK 3, run on the picker's thread (one request at a time):
// "Modern" is GtkFileChooserNative, which goes through the desktop's file-chooser portal where
// one runs; "Legacy" is GtkFileChooserDialog. An owner is an X11 window id that the dialog is
// kept above. Error codes: 1 GTK cannot start (no display), 2 the chooser cannot be made.
#include <cstdint>
#include <filesystem>
#include <vector>

#include "zarnikui/files/file_picker.hpp"

namespace zarnikui {

PickerOutcome pick_modern_gtk(uint64_t owner, bool multiple, std::vector<std::filesystem::path>& paths, uint32_t& error);
PickerOutcome pick_legacy_gtk(uint64_t owner, bool multiple, std::vector<std::filesystem::path>& paths, uint32_t& error);
// Brings a shown legacy dialog to the front (any thread); nothing when none is shown.
void raise_open_gtk_picker();

} // namespace zarnikui
