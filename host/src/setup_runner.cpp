#include "setup_runner.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>
#include <thread>

#include "fatal.h"
#include "line_protocol.h"
#include "line_reader.h"
#include "posix_object.h"

extern char** environ;

namespace kesto {
namespace {

class FileDescriptor {
public:
  explicit FileDescriptor(int fd = -1) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() { reset(); }
  int get() const { return fd_; }
  void reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

private:
  int fd_;
};

using SpawnActions =
    PosixObject<posix_spawn_file_actions_t, ::posix_spawn_file_actions_init, ::posix_spawn_file_actions_destroy>;
using SpawnAttributes = PosixObject<posix_spawnattr_t, ::posix_spawnattr_init, ::posix_spawnattr_destroy>;

std::string error_text(int code) { return std::system_category().message(code); }

struct Started {
  pid_t pid = -1;
  int error = 0;
};

// The script gets default signal handling and an empty signal mask whatever the host set up
// for itself, and its standard error goes nowhere so that it can never fill a pipe and stall.
Started spawn_script(const SetupRun& run, int stdout_fd) {
  SpawnActions actions;
  int error = ::posix_spawn_file_actions_adddup2(actions.get(), stdout_fd, STDOUT_FILENO);
  if (error == 0) error = ::posix_spawn_file_actions_addopen(actions.get(), STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  SpawnAttributes attributes;
  sigset_t all, none;
  sigfillset(&all);
  sigemptyset(&none);
  if (error == 0) error = ::posix_spawnattr_setsigdefault(attributes.get(), &all);
  if (error == 0) error = ::posix_spawnattr_setsigmask(attributes.get(), &none);
  if (error == 0) error = ::posix_spawnattr_setflags(attributes.get(), POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  if (error != 0) return {-1, error};

  std::string shell = run.shell.string(), script = run.script.string(), core = run.core.string();
  char* argv[] = {shell.data(), script.data(), core.data(), nullptr};
  pid_t pid = -1;
  error = ::posix_spawn(&pid, shell.c_str(), actions.get(), attributes.get(), argv, environ);
  return {error == 0 ? pid : -1, error};
}

// Answers whether the output ended at a line too long to take.
bool relay_output(int fd, EventSink& events) {
  LineReader reader(fd);
  while (std::optional<std::string> line = reader.next_line())
    if (std::optional<SetupEvent> event = parse_setup_line(*line)) events.emit(event->name, event->payload);
  return reader.stopped_at_long_line();
}

}  // namespace

void run_setup_script(const SetupRun& run, EventSink& events) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) {
    events.emit(kFailedEvent, Json(std::string("Could not start setup: ") + error_text(errno)));
    return;
  }
  FileDescriptor read_end(ends[0]);
  FileDescriptor write_end(ends[1]);

  const Started started = spawn_script(run, write_end.get());
  write_end.reset();  // the child holds the only write end now, so its exit ends our reading
  if (started.pid < 0) {
    events.emit(kFailedEvent, Json(std::string("Could not start setup: ") + error_text(started.error)));
    return;
  }

  // A script that sends a line too long to take is not listened to any longer, nor left running.
  const bool line_too_long = relay_output(read_end.get(), events);
  if (line_too_long) {
    events.emit(kFailedEvent, Json(kLineTooLong));
    ::kill(started.pid, SIGKILL);
  }
  read_end.reset();

  int status = 0;
  pid_t waited;
  do {
    waited = ::waitpid(started.pid, &status, 0);
  } while (waited < 0 && errno == EINTR);
  if (waited < 0) {
    events.emit(kFailedEvent, Json(std::string("Setup could not be watched: ") + error_text(errno)));
    return;
  }
  if (!line_too_long && (!WIFEXITED(status) || WEXITSTATUS(status) != 0))
    events.emit(kFailedEvent, Json(kStoppedEarly));
}

void start_setup_run(SetupRun run, std::shared_ptr<EventSink> events) {
  try {
    std::thread([run = std::move(run), events = std::move(events)] { run_setup_script(run, *events); }).detach();
  } catch (const std::system_error& error) {
    fatal_exit(std::string("failed to spawn thread: ") + error.what());
  }
}

}  // namespace kesto
