#pragma once
#include <string_view>

namespace kesto {

inline constexpr int kFatalExitStatus = 101;

// Writes one line to standard error and ends the process with the fatal status.
[[noreturn]] void fatal_exit(std::string_view message);

}  // namespace kesto
