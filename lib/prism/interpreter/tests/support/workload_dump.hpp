#pragma once
// A workload as stable text, one record per line, for golden files: every float is written as
// its decimal to nine digits and its exact bit pattern ("1.5~3FC00000"), so a dump compares byte for
// byte between builds and a difference names the record that moved.
#include <string>

#include "prism/render/workload.hpp"

namespace Prism::testing {

std::string dumpWorkload(const Workload& workload);

// One float as the dump writes it.
std::string dumpFloat(float value);

} // namespace Prism::testing
