#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace kesto {

// Decodes %XX escapes; a "%" not followed by two hex digits stays as it is.
std::string percent_decode(std::string_view text);

// The asset key a requested path resolves to: the path itself, then with ".html", then with
// "/index.html", and last "index.html", the first that `exists` accepts.
std::string resolve_request_path(std::string_view request_path, const std::function<bool(std::string_view)>& exists);

}  // namespace kesto
