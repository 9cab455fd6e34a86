#pragma once
#include <functional>

namespace kesto {

inline constexpr std::size_t kStartupStackSize = 8 * 1024 * 1024;

// Runs `work` on a new thread with an 8 MiB stack and waits for it. Ends the process with the
// fatal status when the thread cannot be created.
void run_on_startup_thread(const std::function<void()>& work);

}  // namespace kesto
