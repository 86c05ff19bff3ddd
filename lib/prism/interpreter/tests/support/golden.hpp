#pragma once
// Golden workload dumps: a test's workload as text, compared with the file checked in under the
// golden folder (PRISM_GOLDEN_DIR). With VESSIK_UPDATE_GOLDENS set the file is written instead
// (review the diff). Header only: it needs the test's compile definition and GoogleTest.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/workload_dump.hpp"

namespace Prism::testing {

inline void expectGolden(const std::string& name, const Workload& workload) {
    std::string text = dumpWorkload(workload);
    std::filesystem::path path = std::filesystem::path(PRISM_GOLDEN_DIR) / (name + ".txt");
    if (std::getenv("VESSIK_UPDATE_GOLDENS") != nullptr) {
        std::ofstream(path, std::ios::binary) << text;
        return;
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in.good()) << "no golden file " << path;
    std::stringstream expected;
    expected << in.rdbuf();
    if (expected.str() == text) {
        return;
    }
    // Name the first line that differs.
    std::istringstream a(expected.str()), b(text);
    std::string la, lb;
    for (int line = 1;; line++) {
        bool ea = !std::getline(a, la), eb = !std::getline(b, lb);
        if (ea && eb) {
            break;
        }
        if (la != lb || ea != eb) {
            ADD_FAILURE() << name << ": line " << line << " differs\n  golden: " << la << "\n  now:    " << lb;
            return;
        }
    }
}

} // namespace Prism::testing
