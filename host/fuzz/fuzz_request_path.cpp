// Any requested path resolves to a file of the table, and the fallback page is always reachable.
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

#include "request_path.h"

namespace {
const std::set<std::string, std::less<>> kKeys = {"index.html", "assets/index-D-gPPcvJ.js", "assets/index-CwcWP4hk.css",
                                                  "docs.html", "guide/index.html"};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view path(reinterpret_cast<const char*>(data), size);
  const std::string key = kesto::resolve_request_path(path, [](std::string_view k) { return kKeys.contains(k); });
  if (!kKeys.contains(key)) std::abort();
  if (kesto::percent_decode(path).size() > path.size()) std::abort();
  return 0;
}
