// Imports one disc image into one pack again and again, printing a counter once each import has
// moved its pack into place. The import test kills this process at a random moment.
//   dc_import_helper <picked image> <pack>
#include "vessik/content/dc_import.hpp"

#include "dc_fixtures.hpp"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    vessik::rompellix::dc::ImportControl control;
    control.check = &vessik::rompellix::dc::testing::synthetic_check();
    for (long n = 1;; ++n) {
        if (vessik::rompellix::dc::import_disc(argv[1], argv[2], control) != vessik::rompellix::dc::import_done) return 1;
        std::printf("%ld\n", n);
        std::fflush(stdout);
    }
}
