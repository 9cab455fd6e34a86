#include "script_batch.h"

namespace kesto {

bool ScriptBatch::add(const std::string& script) {
  const std::lock_guard lock(mutex_);
  waiting_.append(script).push_back('\n');
  if (scheduled_) return false;
  scheduled_ = true;
  return true;
}

std::string ScriptBatch::take() {
  const std::lock_guard lock(mutex_);
  scheduled_ = false;
  std::string scripts;
  scripts.swap(waiting_);
  return scripts;
}

}  // namespace kesto
