// Entry of the Direct3D 12 tests, which run under Wine. "--no-display" states that the run has
// no display, where DXGI answers "unsupported": only the factory's refusal is checked then.
#include <gtest/gtest.h>

#include <cstring>

#include "d3d12_test_context.hpp"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    for (int i = 1; i < argc; i++) {
        if (std::strcmp(argv[i], "--no-display") == 0) {
            keel::test::noDisplay = true;
        }
    }
    return RUN_ALL_TESTS();
}
