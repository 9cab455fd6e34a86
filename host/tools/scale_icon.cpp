// Writes a PNG copy of an icon at SIZE×SIZE pixels: scale_icon INPUT SIZE OUTPUT.
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdio>
#include <string>

#include "glib_owned.h"

int main(int argc, char** argv) {
  using namespace kesto;
  if (argc != 4) return std::fprintf(stderr, "usage: scale_icon INPUT SIZE OUTPUT\n"), 2;
  // Throws, and so ends the program, when SIZE does not start with a number.
  const int size = std::stoi(argv[2]);
  GError* error = nullptr;
  const GObjectPtr<GdkPixbuf> source(gdk_pixbuf_new_from_file(argv[1], &error));
  // Takes over the error, if any, so it is freed on each way out.
  const OwnedError load_error(error);
  if (!source) return std::fprintf(stderr, "%s: %s\n", argv[1], load_error->message), 1;
  // Both sides get SIZE, so an icon that is not square is stretched.
  const GObjectPtr<GdkPixbuf> scaled(gdk_pixbuf_scale_simple(source.get(), size, size, GDK_INTERP_HYPER));
  // GLib wants a null error to fill in, and load_error owns the earlier one.
  error = nullptr;
  const bool saved = gdk_pixbuf_save(scaled.get(), argv[3], "png", &error, nullptr);
  const OwnedError save_error(error);
  if (!saved) return std::fprintf(stderr, "%s: %s\n", argv[3], save_error->message), 1;
  return 0;
}
