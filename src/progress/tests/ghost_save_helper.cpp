// Saves ghosts through the library again and again, printing each number once its file is in
// place. The crash test kills this process at a random moment.
#include <chrono>
#include <cstdio>
#include <memory>

#include "ghost_crash_record.hpp"
#include "vessik/progress/ghost_library.hpp"

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    vessik::ghost::Library library(argv[1]);
    for (uint32_t i = 1;; i++) {
        auto record = std::make_shared<const vessik::ghost::Ghost>(vessik::ghost::testing::crash_ghost(i));
        library.save(vessik::ghost::testing::crash_ghost_path(argv[1], i), record);
        if (!library.flush(std::chrono::seconds(30))) return 1;
        std::printf("%u\n", i);
        std::fflush(stdout);
    }
}
