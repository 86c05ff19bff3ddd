#pragma once
// The native file picker, for one file or several. Each request runs on a detached thread of its
// own, owned by the main window when there is one, and tries two pickers in turn: "Modern", GTK's
// native chooser (through the desktop portal where one runs), then "Legacy", GTK's own dialog;
// with an owner, both again without one. When all fail an error box says so. The result goes back
// through the UI callback queue, so the callback runs on the presentation thread with the UI
// mutex held. While a request runs, further requests are dropped without a callback.
//
// Log lines on standard output begin "[file picker] ".
#include <cstdint>
#include <filesystem>
#include <functional>
#include <vector>

namespace zarnikui::file {

// The callback gets true and the chosen file, or false and an empty path.
void open_file_dialog(std::function<void(bool, const std::filesystem::path&)> callback);
// The chosen files in the picker's order (empty when nothing was picked).
void open_file_dialog_multiple(std::function<void(bool, const std::vector<std::filesystem::path>&)> callback);

} // namespace zarnikui::file

namespace zarnikui {

enum class PickerOutcome : int32_t { Picked = 0, Cancelled = 1, Failed = 2 };

// One picker attempt: the owner (an X11 window id, 0 for none), multiple selection, the paths to
// fill and the error code of a failure.
using PickerImplementation = PickerOutcome (*)(uint64_t owner, bool multiple, std::vector<std::filesystem::path>& paths,
                                               uint32_t& error);

// The work behind both requests.
void pick_files(bool multiple, std::function<void(bool, std::vector<std::filesystem::path>)> callback);
bool is_file_picker_open();

// Tests: other implementations and owner in place of GTK's and the window's (null restores them;
// an owner of 0 is none, -1 asks the window again).
void set_picker_implementations_for_tests(PickerImplementation modern, PickerImplementation legacy);
void set_picker_owner_for_tests(int64_t owner);
// Tests: the thread that would run a request fails to start.
void fail_picker_thread_start_for_tests(bool fail);
// Tests: blocks until every picker thread has queued its result (false after 30 s).
bool wait_for_file_pickers_for_tests();

} // namespace zarnikui
