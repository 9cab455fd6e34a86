#pragma once
#include <array>
#include <optional>
#include <string>

namespace kesto {

// Reads lines from a file descriptor through an 8192-byte buffer. A line ends at a line feed;
// the line feed and one carriage return before it are dropped, and a last line without a line
// feed still counts. Reading stops for good at the end, at a read error, or at the first line
// that is not valid UTF-8.
class LineReader {
public:
  static constexpr std::size_t kBufferSize = 8192;

  explicit LineReader(int fd) : fd_(fd) {}

  std::optional<std::string> next_line();

private:
  enum class Fill { more, ended, failed };
  Fill fill();

  int fd_;
  std::array<char, kBufferSize> buffer_{};
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  bool stopped_ = false;
};

}  // namespace kesto
