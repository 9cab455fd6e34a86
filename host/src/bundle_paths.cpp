#include "bundle_paths.h"

#include <system_error>

namespace kesto {

PathOrError resource_folder() {
  std::error_code error;
  const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return "cannot locate the executable: " + error.message();
  return executable.parent_path().parent_path() / "Resources";
}

}  // namespace kesto
