// The program's entry. For now it checks its own version and ends; the start-up sequence grows
// here as the host shell is built.
#include <string>

#include "ozarur/error.hpp"
#include "vessik/version.hpp"

int main(int argc, char** argv) {
    auto version = vessik::parse_version(vessik::program_version);
    if (!version) {
        ozarur::show_error_message("Invalid version string: " + std::string(vessik::program_version));
        return 1;
    }
    return 0;
}
