#include "ozarur/error.hpp"

#include <cstdio>
#include <string>

#include "ozarur/callbacks.hpp"
#include "ozarur/platform/process.hpp"

namespace ozarur {

void show_error_message(std::string_view text) {
    std::string copy(text);
    std::fprintf(stderr, "%s\n", copy.c_str());
    if (auto box = callbacks().error.message_box) {
        box(copy.c_str());
    }
}

void fatal_exit(const char* file, int line, const char* function, int status) {
    std::fprintf(stderr, "Exiting with exit status '%i'. Function %s, at file %s:%i\n", status, function, file, line);
    platform::quick_exit(status);
}

} // namespace ozarur
