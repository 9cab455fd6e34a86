#pragma once
#include <array>
#include <filesystem>
#include <string>
#include <string_view>

namespace kesto {

// Where an installed engine leaves its marks, relative to the home folder, checked in this order.
inline const std::array<std::filesystem::path, 3> kInstallCheckPaths = {
    ".local/bin/hermes",
    std::filesystem::path(".hermes/profiles/kesto") / "skills/kesto",
    std::filesystem::path(".hermes/profiles/kesto") / "plugins/kesto_business",
};

// HOME when it is set and valid UTF-8, else the empty text (paths then resolve against the
// working directory).
std::string home_folder();

// "installed" when every check path exists under `home` (symbolic links followed), else "missing".
std::string_view setup_state_in(const std::filesystem::path& home);

}  // namespace kesto
