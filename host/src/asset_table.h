#pragma once
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kesto {

// One interface file compiled into the executable, Brotli-compressed.
struct EmbeddedAsset {
  std::string_view key;  // path without the leading "/", e.g. "assets/app.js"
  std::span<const unsigned char> compressed;
  std::size_t size;  // decompressed
};

struct ServedAsset {
  std::string key;
  std::string media_type;
  std::string body;
};

class AssetTable {
public:
  explicit AssetTable(std::span<const EmbeddedAsset> assets) : assets_(assets) {}

  const EmbeddedAsset* find(std::string_view key) const;

  // Resolves a requested path (unknown paths give the page again) and decompresses the file.
  // Empty only when the table lacks even "index.html" or its data is corrupt.
  std::optional<ServedAsset> serve(std::string_view request_path) const;

  std::span<const EmbeddedAsset> assets() const { return assets_; }

private:
  std::span<const EmbeddedAsset> assets_;
};

std::string media_type_for(std::string_view key);

std::optional<std::string> brotli_decompress(std::span<const unsigned char> compressed, std::size_t size);

// The table generated from the built interface at build time.
std::span<const EmbeddedAsset> embedded_assets();

}  // namespace kesto
