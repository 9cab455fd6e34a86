/*
 * Checks how a request path becomes the key of a file, with a fixed set of keys to look in. The
 * resolver gets the lookup as a callback, so no real files are needed. Paths that match no key,
 * climb upwards or hold broken escapes end at index.html, and the last test checks the decoding
 * alone.
 */
#include "request_path.h"

#include <gtest/gtest.h>

#include <set>

namespace kesto {
namespace {

// The transparent comparator lets contains() take a string_view without building a string.
const std::set<std::string, std::less<>> kKeys = {"index.html", "assets/app.js", "docs.html", "guide/index.html"};

std::string resolve(std::string_view path) {
  return resolve_request_path(path, [](std::string_view key) { return kKeys.contains(key); });
}

struct PathCase {
  const char* request;
  const char* key;
  friend void PrintTo(const PathCase& c, std::ostream* os) { *os << c.request; }
};

class RequestPath : public ::testing::TestWithParam<PathCase> {};

TEST_P(RequestPath, ResolvesToTheExpectedFile) { EXPECT_EQ(resolve(GetParam().request), GetParam().key); }

// A key may be found by completing the path: "/docs" gives docs.html and "/guide" gives
// guide/index.html.
INSTANTIATE_TEST_SUITE_P(
    Cases, RequestPath,
    ::testing::Values(PathCase{"/", "index.html"}, PathCase{"", "index.html"}, PathCase{"/index.html", "index.html"},
                      PathCase{"/assets/app.js", "assets/app.js"}, PathCase{"/assets/app.js/", "assets/app.js"},
                      PathCase{"/docs", "docs.html"}, PathCase{"/guide", "guide/index.html"},
                      PathCase{"/guide/", "guide/index.html"}, PathCase{"/missing", "index.html"},
                      PathCase{"/missing/", "index.html"}, PathCase{"/assets/app%2Ejs", "assets/app.js"},
                      PathCase{"/assets%2fapp.js", "assets/app.js"},
                      PathCase{"/%2e%2e/%2e%2e/etc/passwd", "index.html"}, PathCase{"/../index.html", "index.html"},
                      PathCase{"/index.html%00.js", "index.html"}, PathCase{"/%", "index.html"},
                      PathCase{"/%zz", "index.html"}, PathCase{"/%4", "index.html"}, PathCase{"//", "index.html"},
                      PathCase{"/%2F", "index.html"}, PathCase{"/my%20page", "index.html"}));

TEST(PercentDecode, DecodesEscapesAndKeepsMalformedOnes) {
  EXPECT_EQ(percent_decode("a%20b"), "a b");
  EXPECT_EQ(percent_decode("%2e%2E"), "..");
  // The length is spelled out because a plain C string would end at the zero byte.
  EXPECT_EQ(percent_decode("x%00y"), std::string("x\0y", 3));
  EXPECT_EQ(percent_decode("100%"), "100%");
  EXPECT_EQ(percent_decode("%4"), "%4");
  // A malformed escape stays as it is and decoding goes on after it, so %41 still becomes A.
  EXPECT_EQ(percent_decode("%g1%41"), "%g1A");
  EXPECT_EQ(percent_decode("%C3%A9"), "\xC3\xA9");
}

}  // namespace
}  // namespace kesto
