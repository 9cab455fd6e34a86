#include "asset_table.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace kesto {
namespace {

// The interface files as they were when the build embedded them.
std::string read_built(const std::string& key) {
  std::ifstream in(std::string(KESTO_EMBEDDED_SNAPSHOT) + "/" + key, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct ServeCase {
  const char* request;
  const char* key;
  const char* media_type;
  friend void PrintTo(const ServeCase& c, std::ostream* os) { *os << c.request; }
};

class EmbeddedTable : public ::testing::TestWithParam<ServeCase> {};

TEST_P(EmbeddedTable, ServesTheBuiltFileDecompressed) {
  const AssetTable table(embedded_assets());
  const std::optional<ServedAsset> served = table.serve(GetParam().request);
  ASSERT_TRUE(served);
  EXPECT_EQ(served->key, GetParam().key);
  EXPECT_EQ(served->media_type, GetParam().media_type);
  const std::string built = read_built(GetParam().key);
  EXPECT_EQ(served->body.size(), built.size());
  EXPECT_TRUE(served->body == built) << "the embedded file differs from the built one";
}

INSTANTIATE_TEST_SUITE_P(
    Interface, EmbeddedTable,
    ::testing::Values(ServeCase{"/", "index.html", "text/html"},
                      ServeCase{"/assets/index-D-gPPcvJ.js", "assets/index-D-gPPcvJ.js", "text/javascript"},
                      ServeCase{"/assets/index-CwcWP4hk.css", "assets/index-CwcWP4hk.css", "text/css"},
                      ServeCase{"/settings/", "index.html", "text/html"}));

TEST(EmbeddedTable, HoldsExactlyTheThreeInterfaceFilesCompressed) {
  const std::span<const EmbeddedAsset> assets = embedded_assets();
  ASSERT_EQ(assets.size(), 3u);
  for (const EmbeddedAsset& asset : assets) EXPECT_LT(asset.compressed.size(), asset.size) << asset.key;
}

TEST(AssetTable, CorruptDataIsNotServed) {
  static constexpr unsigned char kGarbage[] = {1, 2, 3, 4, 5};
  const EmbeddedAsset assets[] = {{"index.html", kGarbage, 100}};
  EXPECT_FALSE(AssetTable(assets).serve("/"));
}

TEST(AssetTable, NothingServedWithoutAPage) {
  const EmbeddedAsset* none = nullptr;
  EXPECT_FALSE(AssetTable(std::span<const EmbeddedAsset>(none, 0)).serve("/"));
}

}  // namespace
}  // namespace kesto
