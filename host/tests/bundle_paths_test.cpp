/*
 * Checks how resource_folder_of derives the resource folder from the executable's path. The
 * folders that exist are given by a predicate, so nothing is read from disk.
 */
#include "bundle_paths.h"

#include <gtest/gtest.h>

#include <set>

namespace kesto {
namespace {

TEST(ResourceFolder, IsTheBundlesWhereItIsElseTheInstalledOne) {
  struct Case {
    const char* executable;
    std::set<std::filesystem::path> folders;
    const char* resources;
  };
  // The third row keeps the prefix /tmp/root, which shows that the installed folder is worked out
  // from the executable and is not a fixed /usr/share.
  const Case cases[] = {
      {"/work/build/release/host/app/bin/kesto",
       {"/work/build/release/host/app/Resources"},
       "/work/build/release/host/app/Resources"},
      {"/usr/bin/kesto", {"/usr/share/kesto"}, "/usr/share/kesto"},
      {"/tmp/root/usr/bin/kesto", {"/tmp/root/usr/share/kesto"}, "/tmp/root/usr/share/kesto"},
      // Neither there: the installed place, whose missing files the commands then report.
      {"/opt/elsewhere/kesto", {}, "/opt/share/kesto"},
  };
  for (const Case& c : cases) {
    const auto is_folder = [&c](const std::filesystem::path& folder) { return c.folders.contains(folder); };
    EXPECT_EQ(resource_folder_of(c.executable, is_folder), c.resources) << c.executable;
  }
}

}  // namespace
}  // namespace kesto
