#pragma once

// Qt's "signals" keyword collides with a field name in GIO's headers.
#pragma push_macro("signals")
#undef signals
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#pragma pop_macro("signals")

#include <memory>

namespace corvina {

struct GObjectUnref {
  void operator()(gpointer object) const noexcept { g_object_unref(object); }
};
struct GFree {
  void operator()(gpointer memory) const noexcept { g_free(memory); }
};
struct GStrvFree {
  void operator()(gchar** strings) const noexcept { g_strfreev(strings); }
};
struct GErrorFree {
  void operator()(GError* error) const noexcept { g_error_free(error); }
};
struct GKeyFileUnref {
  void operator()(GKeyFile* file) const noexcept { g_key_file_unref(file); }
};
struct GAppInfoListFree {
  void operator()(GList* list) const noexcept { g_list_free_full(list, g_object_unref); }
};

// A reference to a GObject, released when dropped.
template <class T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;
// A string GLib handed over.
using GCharPtr = std::unique_ptr<gchar, GFree>;
using GStrvPtr = std::unique_ptr<gchar*, GStrvFree>;
using GErrorPtr = std::unique_ptr<GError, GErrorFree>;
using GKeyFilePtr = std::unique_ptr<GKeyFile, GKeyFileUnref>;
// The list g_app_info_get_all() returns, with a reference to each element.
using GAppInfoListPtr = std::unique_ptr<GList, GAppInfoListFree>;

}  // namespace corvina
