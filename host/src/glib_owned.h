/*
 * Pairs std::unique_ptr with GLib's release functions. A holder takes over the reference or memory
 * it is given and adds no reference of its own. unique_ptr skips the deleter for null, so the
 * deleters need no check.
 */
#pragma once
#include <glib-object.h>

#include <memory>

namespace kesto {

// GLib values owned the C++ way: released when their holder goes.
struct GObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

struct GFreeDeleter {
  void operator()(gpointer memory) const { g_free(memory); }
};
using OwnedText = std::unique_ptr<gchar, GFreeDeleter>;

struct VariantUnref {
  void operator()(GVariant* value) const { g_variant_unref(value); }
};
using OwnedVariant = std::unique_ptr<GVariant, VariantUnref>;

struct ErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};
using OwnedError = std::unique_ptr<GError, ErrorFree>;

}  // namespace kesto
