/*
 * Checks how a LineReader splits the bytes of a file descriptor into lines and when it stops. Most
 * splitting cases go through a pipe filled by a second thread; the cases about the length limit go
 * through a temporary file, whose offset afterwards shows how much was read. Both helpers call
 * next_line until it gives nothing, then hand the collected lines back for comparison.
 */
#include "line_reader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <thread>
#include <vector>

namespace kesto {
namespace {

// Lines the reader gives for `output` written into a pipe by another thread.
std::vector<std::string> read_lines(const std::string& output) {
  int ends[2];
  EXPECT_EQ(::pipe(ends), 0);
  // A write blocks once the pipe is full, so writing everything before the first read could hang.
  // The thread closes its end when done, because the reader sees the end of the input only after
  // that.
  std::thread writer([&] {
    std::size_t done = 0;
    while (done < output.size()) {
      // A write may take just part of the data, hence the loop that goes on from the bytes already
      // done.
      const ssize_t n = ::write(ends[1], output.data() + done, output.size() - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    ::close(ends[1]);
  });
  LineReader reader(ends[0]);
  std::vector<std::string> lines;
  while (std::optional<std::string> line = reader.next_line()) lines.push_back(*line);
  ::close(ends[0]);
  // The thread uses ends and output by reference, so it has to finish before this function
  // returns.
  writer.join();
  return lines;
}

using Lines = std::vector<std::string>;

struct ReadCase {
  const char* name;
  std::string output;
  Lines lines;
  friend void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }
};

class LineSplitting : public ::testing::TestWithParam<ReadCase> {};

TEST_P(LineSplitting, GivesTheExpectedLines) { EXPECT_EQ(read_lines(GetParam().output), GetParam().lines); }

// One carriage return is dropped, and only right before a line feed: "a\r\r\n" gives "a\r", and a
// final "b\r" keeps its own. Invalid UTF-8 ends the reading, so the good STEP line after it is not
// given either. In the boundary rows kBufferSize - 1 filler bytes leave room for one more, so the
// two-byte character, or the "\r\n", is split between two buffers.
INSTANTIATE_TEST_SUITE_P(
    Cases, LineSplitting,
    ::testing::Values(ReadCase{"line_feeds", "a\nb\n", {"a", "b"}}, ReadCase{"crlf", "a\r\nb\r\n", {"a", "b"}},
                      ReadCase{"only_one_carriage_return_dropped", "a\r\r\n", {"a\r"}},
                      ReadCase{"lone_carriage_return_kept_inside", "a\rb\n", {"a\rb"}},
                      ReadCase{"last_line_without_feed", "a\nb", {"a", "b"}},
                      ReadCase{"carriage_return_without_feed_kept", "a\nb\r", {"a", "b\r"}},
                      ReadCase{"empty_lines", "\n\n", {"", ""}}, ReadCase{"nothing", "", {}},
                      ReadCase{"stops_at_invalid_utf8", "STEP|1|a\nbad \xFF\nSTEP|2|b\n", {"STEP|1|a"}},
                      ReadCase{"invalid_utf8_in_last_line", "ok\n\xC3", {"ok"}},
                      ReadCase{"utf8_across_buffer_boundary",
                               std::string(LineReader::kBufferSize - 1, 'x') + "\xC3\xA9\n",
                               {std::string(LineReader::kBufferSize - 1, 'x') + "\xC3\xA9"}},
                      ReadCase{"crlf_across_buffer_boundary",
                               std::string(LineReader::kBufferSize - 1, 'y') + "\r\nz",
                               {std::string(LineReader::kBufferSize - 1, 'y'), "z"}}),
    [](const ::testing::TestParamInfo<ReadCase>& case_info) { return case_info.param.name; });

// What the reader makes of `output` in a file: its lines, whether it stopped at a long line, and
// how much of the file it read.
struct FileReading {
  Lines lines;
  bool too_long;
  off_t consumed;
};

FileReading read_file(const std::string& output) {
  // mkstemp writes the chosen name over the X characters, so this must be a writable array.
  char name[] = "/tmp/kesto-lines-XXXXXX";
  // The name is removed at once; the open descriptor keeps the data until it is closed, so no file
  // stays behind.
  const int fd = ::mkstemp(name);
  ::unlink(name);
  EXPECT_EQ(::write(fd, output.data(), output.size()), static_cast<ssize_t>(output.size()));
  ::lseek(fd, 0, SEEK_SET);
  // Reading and writing share one file offset, which is why it is set back to the start first.
  LineReader reader(fd);
  FileReading reading{{}, false, 0};
  while (std::optional<std::string> line = reader.next_line()) reading.lines.push_back(*line);
  reading.too_long = reader.stopped_at_long_line();
  // Asks for the current offset without moving it. A pipe has none, so this needs a real file.
  reading.consumed = ::lseek(fd, 0, SEEK_CUR);
  ::close(fd);
  return reading;
}

TEST(LineReader, StopsAtALineLongerThanTheLimitWithoutHoldingIt) {
  const std::string longest(LineReader::kMaxLineBytes, 'x');
  struct Case {
    std::string output;
    Lines lines;
    bool too_long;
  };
  // The limit counts the line without its ending: a longest line followed by "\r\n" still fits,
  // but with "\r\r\n" one carriage return belongs to the line and makes it one byte too long.
  const Case cases[] = {
      {longest + "\nnext\n", {longest, "next"}, false},
      {longest + "\r\nnext", {longest, "next"}, false},
      {longest, {longest}, false},
      {"STEP|1|a\n" + longest + "y\nnext\n", {"STEP|1|a"}, true},
      {longest + "\r\r\n", {}, true},
      {longest + "yz", {}, true},
      {"STEP|1|a\n" + std::string(16 * LineReader::kMaxLineBytes, 'z') + "\nnext\n", {"STEP|1|a"}, true},
  };
  for (const Case& c : cases) {
    const FileReading reading = read_file(c.output);
    EXPECT_EQ(reading.lines, c.lines) << c.output.size();
    EXPECT_EQ(reading.too_long, c.too_long) << c.output.size();
    EXPECT_LE(reading.consumed, static_cast<off_t>(LineReader::kMaxLineBytes + 2 * LineReader::kBufferSize));
  }
}

TEST(LineReader, StopsForGoodAfterTheEnd) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  // Two bytes fit in an empty pipe, so no writer thread is needed.
  ASSERT_EQ(::write(ends[1], "x\n", 2), 2);
  ::close(ends[1]);
  LineReader reader(ends[0]);
  EXPECT_EQ(reader.next_line(), "x");
  EXPECT_EQ(reader.next_line(), std::nullopt);
  EXPECT_EQ(reader.next_line(), std::nullopt);
  ::close(ends[0]);
}

TEST(LineReader, ReadErrorEndsReading) {
  // Reading from descriptor -1 fails, which must look like the end of the input.
  LineReader reader(-1);
  EXPECT_EQ(reader.next_line(), std::nullopt);
}

}  // namespace
}  // namespace kesto
