#pragma once
#include <chrono>
#include <functional>

namespace kesto {

// The time of day in milliseconds since 1970, as the page's clock counts it.
using WallClock = std::function<double()>;

inline double wall_clock_ms() {
  using namespace std::chrono;
  return duration<double, std::milli>(system_clock::now().time_since_epoch()).count();
}

}  // namespace kesto
