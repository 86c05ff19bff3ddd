// Saves a configuration over and over, printing each value once its save returned, until it is
// killed.
#include <cstdio>
#include <cstdlib>

#include "zarnik/data_folder.hpp"
#include "zarnikui/config/config.hpp"

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    zarnik::set_data_folder(argv[1]);
    zarnik::config::Config config("Crash", "crash", false);
    config.add_number_option("counter", "", "", 0, 1e9, 1, 0, false, 0, false);
    config.add_string_option("padding", "", "", std::string(3000, 'p'), false);
    for (long i = 1;; i++) {
        config.current_values()["counter"] = double(i);
        if (!config.apply_pending()) return 1;
        std::printf("%ld\n", i);
        std::fflush(stdout);
    }
}
