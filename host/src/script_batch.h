#pragma once
#include <mutex>
#include <string>

namespace kesto {

// Scripts for the page gathered from any thread and handed to the main loop in one piece, so that
// a burst of events costs it one callback rather than one per event.
class ScriptBatch {
public:
  // Adds a script after those waiting; true when none were waiting, so the caller schedules the
  // one hand-over that takes them all.
  bool add(const std::string& script);
  // Every script added since the last hand-over, in order, as one script.
  std::string take();

private:
  std::mutex mutex_;
  std::string waiting_;
  bool scheduled_ = false;
};

}  // namespace kesto
