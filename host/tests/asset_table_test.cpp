/*
 * Compares the assets embedded in the program with a snapshot folder on disk, and checks how
 * AssetTable answers requests it cannot match or decompress. The tests on embedded data go through
 * embedded_assets(), while the last two hand the table small lists of their own.
 */
#include "asset_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace kesto {
namespace {

// The interface files as they were when the build embedded them.
std::string read_built(const std::string& key) {
  // Binary mode keeps the bytes exact for fonts. A file that cannot be opened reads as empty.
  std::ifstream in(std::string(KESTO_EMBEDDED_SNAPSHOT) + "/" + key, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Directory iteration has no fixed order, so the keys are sorted for comparing. They are relative
// with forward slashes, the form of the embedded keys.
std::vector<std::string> built_keys() {
  const std::filesystem::path root(KESTO_EMBEDDED_SNAPSHOT);
  std::vector<std::string> keys;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
    if (entry.is_regular_file()) keys.push_back(entry.path().lexically_relative(root).generic_string());
  std::sort(keys.begin(), keys.end());
  return keys;
}

TEST(EmbeddedTable, HoldsEveryBuiltFileAndServesItDecompressedWithItsType) {
  const AssetTable table(embedded_assets());
  std::vector<std::string> held;
  for (const EmbeddedAsset& asset : table.assets()) held.emplace_back(asset.key);
  std::sort(held.begin(), held.end());
  const std::vector<std::string> built = built_keys();
  // Comparing sorted lists, not sets, also catches a key held twice. A mismatch ends the test
  // before the files are served one by one.
  ASSERT_EQ(held, built);

  const std::map<std::string, std::string> types = {
      {".html", "text/html"}, {".js", "text/javascript"}, {".css", "text/css"}, {".woff2", "font/woff2"}};
  std::set<std::string> kinds;
  for (const std::string& key : built) {
    const std::optional<ServedAsset> served = table.serve("/" + key);
    ASSERT_TRUE(served) << key;
    EXPECT_EQ(served->key, key);
    const std::string extension = std::filesystem::path(key).extension();
    ASSERT_TRUE(types.contains(extension)) << key << " has no known type";
    EXPECT_EQ(served->media_type, types.at(extension)) << key;
    // Comparing inside EXPECT_TRUE keeps whole file bodies out of the failure message.
    EXPECT_TRUE(served->body == read_built(key)) << key << ": the embedded file differs from the built one";
    kinds.insert(extension);
  }
  // The page, its scripts (the entry and the on-demand chunks), one stylesheet and the fonts.
  EXPECT_EQ(kinds, (std::set<std::string>{".html", ".js", ".css", ".woff2"}));
  EXPECT_GT(std::count_if(built.begin(), built.end(), [](const std::string& key) { return key.ends_with(".js"); }), 2);
}

TEST(EmbeddedTable, UnknownPathsGiveThePage) {
  const AssetTable table(embedded_assets());
  for (const char* request : {"/", "/settings/"}) {
    const std::optional<ServedAsset> served = table.serve(request);
    ASSERT_TRUE(served) << request;
    EXPECT_EQ(served->key, "index.html");
    EXPECT_EQ(served->media_type, "text/html");
  }
}

TEST(EmbeddedTable, TextFilesAreHeldCompressed) {
  for (const EmbeddedAsset& asset : embedded_assets()) {
    // WOFF2 is a compressed format already, so compressing it again need not make it smaller.
    if (asset.key.ends_with(".woff2")) continue;
    EXPECT_LT(asset.compressed.size(), asset.size) << asset.key;
  }
}

TEST(AssetTable, CorruptDataIsNotServed) {
  static constexpr unsigned char kGarbage[] = {1, 2, 3, 4, 5};
  // Five bytes that claim to unpack to 100. The key is the page's, so "/" finds the entry and only
  // the unpacking can fail.
  const EmbeddedAsset assets[] = {{"index.html", kGarbage, 100}};
  EXPECT_FALSE(AssetTable(assets).serve("/"));
}

TEST(AssetTable, NothingServedWithoutAPage) {
  // With no entries there is no index.html to fall back on either.
  const EmbeddedAsset* none = nullptr;
  EXPECT_FALSE(AssetTable(std::span<const EmbeddedAsset>(none, 0)).serve("/"));
}

}  // namespace
}  // namespace kesto
