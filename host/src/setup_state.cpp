/*
 * Reads the home folder from the environment and looks for the install marks with stat(), where a
 * failure of whatever cause counts as missing.
 */
#include "setup_state.h"

#include <sys/stat.h>

#include <cstdlib>

#include "line_protocol.h"

namespace kesto {

std::string home_folder() {
  const char* home = std::getenv("HOME");
  if (!home || !is_valid_utf8(home)) return {};
  return home;
}

std::string_view setup_state_in(const std::filesystem::path& home) {
  for (const std::filesystem::path& relative : kInstallCheckPaths) {
    struct stat info {};
    if (::stat((home / relative).c_str(), &info) != 0) return "missing";
  }
  return "installed";
}

}  // namespace kesto
