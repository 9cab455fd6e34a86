// Times serving the interface's largest script from the embedded table (resolve, decompress,
// answer), the part of a page load the host itself spends. Prints the median in microseconds.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "asset_table.h"

int main() {
  const kesto::AssetTable table(kesto::embedded_assets());
  const kesto::EmbeddedAsset* script = nullptr;
  for (const kesto::EmbeddedAsset& asset : table.assets())
    if (asset.key.ends_with(".js") && (!script || asset.size > script->size)) script = &asset;
  if (!script) return 1;
  const std::string request = "/" + std::string(script->key);
  std::vector<double> micros;
  std::size_t bytes = 0;
  for (int i = 0; i < 201; ++i) {
    const auto start = std::chrono::steady_clock::now();
    const std::optional<kesto::ServedAsset> served = table.serve(request);
    const std::chrono::duration<double, std::micro> elapsed = std::chrono::steady_clock::now() - start;
    if (!served) return 1;
    bytes = served->body.size();
    micros.push_back(elapsed.count());
  }
  std::nth_element(micros.begin(), micros.begin() + 100, micros.end());
  std::printf("%.0f %zu\n", micros[100], bytes);
}
