/*
 * Turns a requested path into a file ready to send: the path is resolved to a key, the key is
 * looked up, and the entry's data is decompressed into a new string on each request.
 */
#include "asset_table.h"

#include <brotli/decode.h>

#include "request_path.h"

namespace kesto {

const EmbeddedAsset* AssetTable::find(std::string_view key) const {
  for (const EmbeddedAsset& asset : assets_)
    if (asset.key == key) return &asset;
  return nullptr;
}

std::optional<ServedAsset> AssetTable::serve(std::string_view request_path) const {
  // The resolver sees the table only through this test for whether a key exists.
  std::string key = resolve_request_path(request_path, [this](std::string_view k) { return find(k) != nullptr; });
  const EmbeddedAsset* asset = find(key);
  if (!asset) return std::nullopt;
  std::optional<std::string> body = brotli_decompress(asset->compressed, asset->size);
  if (!body) return std::nullopt;
  // Taken from the resolved key, not the requested path, so a fallback page is still sent as
  // text/html.
  std::string media_type = media_type_for(key);
  return ServedAsset{std::move(key), std::move(media_type), std::move(*body)};
}

std::string media_type_for(std::string_view key) {
  const auto ends_with = [key](std::string_view suffix) { return key.ends_with(suffix); };
  if (ends_with(".html")) return "text/html";
  if (ends_with(".js")) return "text/javascript";
  if (ends_with(".css")) return "text/css";
  if (ends_with(".woff2")) return "font/woff2";
  return "application/octet-stream";
}

std::optional<std::string> brotli_decompress(std::span<const unsigned char> compressed, std::size_t size) {
  std::string out(size, '\0');
  // Holds the room in the buffer on the way in and the bytes written on the way out; data that is
  // longer or shorter than size is refused.
  std::size_t decoded = size;
  const BrotliDecoderResult result = BrotliDecoderDecompress(compressed.size(), compressed.data(), &decoded,
                                                             reinterpret_cast<std::uint8_t*>(out.data()));
  if (result != BROTLI_DECODER_RESULT_SUCCESS || decoded != size) return std::nullopt;
  return out;
}

}  // namespace kesto
