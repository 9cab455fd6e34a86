#pragma once
#include <filesystem>
#include <memory>

#include "event_sink.h"

namespace kesto {

inline constexpr char kStoppedEarly[] = "Setup stopped early. Try again — it picks up where it left off.";
inline constexpr char kLineTooLong[] = "Setup sent a line that is too long";

struct SetupRun {
  std::filesystem::path shell = "/bin/bash";
  std::filesystem::path script;
  std::filesystem::path core;
};

// Runs the setup script to its end on the calling thread, relaying its protocol lines as events.
// The child is always reaped before this returns.
void run_setup_script(const SetupRun& run, EventSink& events);

// Starts run_setup_script on a thread of its own and returns at once; the thread keeps the sink
// alive. Ends the process when no thread can be started.
void start_setup_run(SetupRun run, std::shared_ptr<EventSink> events);

}  // namespace kesto
