#pragma once
#include <filesystem>
#include <string>
#include <variant>

namespace kesto {

// A path, or the text of the error that kept it from being determined.
using PathOrError = std::variant<std::filesystem::path, std::string>;

// The folder "Resources" beside the folder that holds the running executable.
PathOrError resource_folder();

}  // namespace kesto
