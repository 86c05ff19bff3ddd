#pragma once
// A controller's hidraw node as sysfs describes it: its HID report descriptor (for the output
// report length) and the USB device it belongs to (for the sound card beside it). The sysfs root
// is a parameter so that tests can build a small tree of their own.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace vessik::input {

// The largest output report of a HID report descriptor in bytes, plus the report-number byte
// that every hidraw write starts with; 0 without output reports.
size_t hid_output_report_length(const uint8_t* descriptor, size_t size);

// "<root>/class/hidraw/<node name>/device": the HID device of the node.
std::filesystem::path hidraw_device_folder(const std::string& sysfs_root, const std::string& hidraw_path);

// The node opened for writing with its output report length; false and an errno value when the
// node cannot be opened or its descriptor read.
struct HidOutput {
    int fd = -1;
    size_t report_length = 0;
};
bool open_hid_output(const std::string& sysfs_root, const std::string& hidraw_path, HidOutput& out, int& error);
void close_hid_output(HidOutput& out);

} // namespace vessik::input
