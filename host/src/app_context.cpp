/*
 * Fills in the fixed description of the application, its window, its embedded files and the
 * commands its page may call, then checks that the window's page is among those files before
 * handing the whole out.
 */
#include "app_context.h"

#include <stdexcept>

namespace kesto {

// A new host command also needs its name in the permissions here, or the page cannot call it. The
// label "main" stands in both the window and the permissions, and the two must stay equal.
AppContext build_app_context(std::span<const EmbeddedAsset> assets) {
  AppContext context{
      .identity = {.product_name = "Kestora OS",
                   .version = KESTO_VERSION,
                   .bundle_identifier = KESTO_BUNDLE_IDENTIFIER,
                   .icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png", "icons/icon.icns",
                             "icons/icon.ico"},
                   .window_icon = "icons/128x128.png"},
      .window = {.label = "main",
                 .content = "index.html",
                 .title = "Kesto",
                 .width = 1280,
                 .height = 820,
                 .min_width = 980,
                 .min_height = 640,
                 .resizable = true,
                 .theme = Theme::dark,
                 .overlay_title_bar = true,
                 .developer_tools = false,
                 .keyboard_zoom = false,
                 .persistent_web_data = true},
      .assets = AssetTable(assets),
      .permissions = {.window_label = "main",
                      .commands = {"setup_state", "run_setup", "secret_get", "secret_set", "secret_delete",
                                   "set_talk_key", "mic_open", "mic_mark", "mic_close", "mic_devices", "mic_press_area",
                                   "notify", "withdraw_notification"}},
  };
  // find compares keys exactly, so the content has to be written as in the table, without a
  // leading slash.
  if (!context.assets.find(context.window.content))
    throw std::runtime_error("the interface page \"" + context.window.content + "\" is not embedded");
  return context;
}

}  // namespace kesto
