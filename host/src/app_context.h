#pragma once
#include <span>
#include <string>
#include <vector>

#include "asset_table.h"

namespace kesto {

struct Identity {
  std::string product_name;
  std::string version;
  std::string bundle_identifier;
  std::vector<std::string> icons;  // relative to the resource folder
  std::string window_icon;         // the one of them this platform shows for the window
};

enum class Theme { dark, light };

struct WindowDescription {
  std::string label;
  std::string content;  // asset key of the page the window shows
  std::string title;
  int width, height;
  int min_width, min_height;
  bool resizable;
  Theme theme;
  // The page extends under a transparent title bar with the window buttons drawn over it and
  // no title text; the page provides its own drag regions.
  bool overlay_title_bar;
  bool developer_tools;
  bool keyboard_zoom;
  bool persistent_web_data;
};

// The page of window `label` may call these host commands; nothing beyond them and the shell's
// event subscription is exposed to it.
struct PagePermissions {
  std::string window_label;
  std::vector<std::string> commands;
};

struct AppContext {
  Identity identity;
  WindowDescription window;
  AssetTable assets;
  PagePermissions permissions;
};

// Throws when the embedded table does not hold the page the window shows.
AppContext build_app_context(std::span<const EmbeddedAsset> assets);

}  // namespace kesto
