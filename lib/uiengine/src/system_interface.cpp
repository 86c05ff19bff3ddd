#include "uiengine/system_interface.hpp"

#include <chrono>

namespace uiengine {

double SystemInterface::GetElapsedTime() {
  static const auto start = std::chrono::steady_clock::now();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace uiengine
