/*
 * Finds the resource folder from the location of the running executable, which Linux gives as a
 * symbolic link in /proc.
 */
#include "bundle_paths.h"

#include <system_error>

namespace kesto {

std::filesystem::path resource_folder_of(const std::filesystem::path& executable,
                                         const std::function<bool(const std::filesystem::path&)>& is_folder) {
  // For /usr/bin/kesto this is /usr, so the candidates are /usr/Resources and then
  // /usr/share/kesto.
  const std::filesystem::path above = executable.parent_path().parent_path();
  std::filesystem::path bundle = above / "Resources";
  return is_folder(bundle) ? bundle : above / "share" / "kesto";
}

PathOrError resource_folder() {
  std::error_code error;
  const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return "cannot locate the executable: " + error.message();
  return resource_folder_of(executable, [](const std::filesystem::path& folder) {
    // A folder that cannot be examined counts as absent, which selects the installed location.
    std::error_code ignored;
    return std::filesystem::is_directory(folder, ignored);
  });
}

}  // namespace kesto
