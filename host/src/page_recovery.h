#pragma once
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace kesto {

// How the process that runs the window's page ended.
enum class PageProcessEnd { crashed, out_of_memory, ended };

enum class RecoveryStep { reload, give_up };

// The page loads again at once when its process ends, unless the previous end was less than 30 s
// before: a page that keeps ending is not loaded in a loop.
class PageRecovery {
public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::seconds kQuietTime{30};

  RecoveryStep on_end(Clock::time_point now);

private:
  std::optional<Clock::time_point> last_end_;
};

// The page's address as loaded after a restart: marked, so that the interface says it restarted.
std::string restarted_address(std::string_view page_address);

// A plain page in place of the interface: why it stopped, and a "Reload" button that loads
// `page_address` again. Both texts are the host's own.
std::string recovery_page(PageProcessEnd end, std::string_view page_address);

}  // namespace kesto
