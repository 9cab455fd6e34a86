/*
 * Helpers shared by the tests: a temporary directory and an environment change that undo
 * themselves when they go out of scope, and an event sink that keeps what it is given for later
 * comparison.
 */
#pragma once
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "event_sink.h"

namespace kesto::testing {

class TempDir {
public:
  TempDir() {
    // mkdtemp writes the chosen name over the X's, so it needs a writable string.
    std::string pattern = (std::filesystem::temp_directory_path() / "kesto-test-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir() {
    // Taking the error code keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }

  std::filesystem::path write(const std::filesystem::path& relative, const std::string& content) const {
    // An absolute path would replace the directory here and land outside it.
    const std::filesystem::path file = path_ / relative;
    std::filesystem::create_directories(file.parent_path());
    // The temporary stream closes at the end of the statement, so the content is written before
    // the path is returned.
    std::ofstream(file, std::ios::binary) << content;
    return file;
  }

private:
  std::filesystem::path path_;
};

// Sets or unsets an environment variable for one test and restores it afterwards.
class ScopedEnv {
public:
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    // Copied at once, as changing the environment may invalidate the pointer.
    if (const char* old = std::getenv(name)) old_ = old;
    value ? ::setenv(name, value->c_str(), 1) : ::unsetenv(name);
  }
  ~ScopedEnv() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }

private:
  // Not copied, so the name must outlive this object, as a literal does.
  const char* name_;
  std::optional<std::string> old_;
};
using RecordedEvent = std::pair<std::string, Json>;

class RecordingSink final : public EventSink {
public:
  void emit(std::string_view event, const Json& payload) noexcept override {
    const std::lock_guard lock(mutex_);
    events_.emplace_back(std::string(event), payload);
  }
  std::vector<RecordedEvent> events() const {
    const std::lock_guard lock(mutex_);
    // A copy made under the lock, so callers can walk it while events still arrive.
    return events_;
  }

private:
  mutable std::mutex mutex_;
  std::vector<RecordedEvent> events_;
};

}  // namespace kesto::testing
