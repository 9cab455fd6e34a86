/*
 * Prints by explicit length, since a string_view need not end in a NUL.
 */
#include "fatal.h"

#include <cstdio>
#include <cstdlib>

namespace kesto {

void fatal_exit(std::string_view message) {
  std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
  std::fflush(stderr);
  std::exit(kFatalExitStatus);
}

}  // namespace kesto
