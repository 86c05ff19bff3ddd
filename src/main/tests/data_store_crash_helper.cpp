// Sets a counter in the players document again and again, printing each value once the writer
// has put it on disk. The crash test kills this process at a random moment.
#include <cstdio>
#include <string>

#include "vessik/data_store.hpp"
#include "zarnik/game_registry.hpp"

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    zarnik::set_data_folder(argv[1]);
    // A large document makes each write take long enough to be interrupted.
    vessik::data_store_set(vessik::data_store_players, "payload", "\"" + std::string(256 * 1024, 'x') + "\"");
    for (long i = 1;; i++) {
        vessik::data_store_set(vessik::data_store_players, "counter", std::to_string(i));
        if (!vessik::data_store_flush()) return 1;
        std::printf("%ld\n", i);
        std::fflush(stdout);
    }
}
