#pragma once
#include <filesystem>
#include <functional>
#include <string>
#include <variant>

namespace kesto {

// A path, or the text of the error that kept it from being determined.
using PathOrError = std::variant<std::filesystem::path, std::string>;

// The resource folder of an executable at `executable`: "Resources" beside its folder in the
// build's bundle, else "share/kesto" beside it as installed under a prefix (bin/kesto).
std::filesystem::path resource_folder_of(const std::filesystem::path& executable,
                                         const std::function<bool(const std::filesystem::path&)>& is_folder);

// The resource folder of the running executable.
PathOrError resource_folder();

}  // namespace kesto
