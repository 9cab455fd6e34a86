/*
 * Runs a function on a thread with a larger stack and blocks the caller until it has returned.
 */
#include "startup_thread.h"

#include <pthread.h>

#include <string>
#include <system_error>

#include "fatal.h"
#include "posix_object.h"

namespace kesto {
namespace {

using ThreadAttributes = PosixObject<pthread_attr_t, ::pthread_attr_init, ::pthread_attr_destroy>;

void* call_work(void* work) {
  (*static_cast<const std::function<void()>*>(work))();
  return nullptr;
}

[[noreturn]] void thread_failed(int code) {
  fatal_exit("unable to create thread with 8MiB stack: " + std::system_category().message(code));
}

}  // namespace

void run_on_startup_thread(const std::function<void()>& work) {
  ThreadAttributes attributes;
  if (int code = ::pthread_attr_setstacksize(attributes.get(), kStartupStackSize)) thread_failed(code);
  pthread_t thread;
  // The thread gets a pointer to the caller's `work`, not a copy; the join below keeps that object
  // alive for as long as the thread uses it.
  if (int code = ::pthread_create(&thread, attributes.get(), call_work, const_cast<std::function<void()>*>(&work)))
    thread_failed(code);
  ::pthread_join(thread, nullptr);
}

}  // namespace kesto
