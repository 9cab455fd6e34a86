#pragma once
#include <array>
#include <optional>
#include <string>

namespace kesto {

// Reads lines from a file descriptor through an 8192-byte buffer. A line ends at a line feed;
// the line feed and one carriage return before it are dropped, and a last line without a line
// feed still counts. Reading stops for good at the end, at a read error, at the first line that
// is not valid UTF-8, or at the first line longer than kMaxLineBytes, which is never held whole.
class LineReader {
public:
  static constexpr std::size_t kBufferSize = 8192;
  static constexpr std::size_t kMaxLineBytes = 64 * 1024;

  explicit LineReader(int fd) : fd_(fd) {}

  std::optional<std::string> next_line();
  // Whether reading stopped at a line that was too long.
  bool stopped_at_long_line() const { return too_long_; }

private:
  enum class Fill { more, ended, failed };
  Fill fill();
  std::nullopt_t give_up_long_line();

  int fd_;
  std::array<char, kBufferSize> buffer_{};
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  bool stopped_ = false;
  bool too_long_ = false;
};

}  // namespace kesto
