/*
 * Loads a desktop entry for GIO in three steps: the size-limited regular-file reader reads the
 * file, it is parsed as a GLib key file, and only then is it turned into a GDesktopAppInfo. Each
 * step yields null on failure and logs at debug level.
 */
#include "platform/linux/DesktopEntryFile.h"

#include "logging/Logging.h"

#include "TessaryBase/RegularFile.h"

#include <QFile>

namespace corvina {

namespace {

// Real entries are a few kilobytes, translations included.
constexpr std::size_t kMaximumEntryBytes = 1 << 20;

}  // namespace

GKeyFilePtr loadDesktopEntry(const QString& path) {
  const auto bytes = tessarybase::tryReadRegularFile(QFile::encodeName(path).toStdString(), kMaximumEntryBytes);
  if (!bytes) {
    qCDebug(tessaryPlatform) << "no regular file of a desktop entry's size:" << path;
    return nullptr;
  }
  GKeyFilePtr file(g_key_file_new());
  // Translations are kept so that localised names stay in the loaded entry.
  const auto flags = static_cast<GKeyFileFlags>(G_KEY_FILE_KEEP_TRANSLATIONS);
  GError* error = nullptr;
  if (!g_key_file_load_from_data(file.get(), bytes->data(), bytes->size(), flags, &error)) {
    const GErrorPtr failure(error);
    qCDebug(tessaryPlatform) << "not a desktop entry:" << path << (failure ? failure->message : "");
    return nullptr;
  }
  return file;
}

GObjectPtr<GDesktopAppInfo> loadDesktopAppInfo(const QString& path) {
  const GKeyFilePtr file = loadDesktopEntry(path);
  if (!file) return nullptr;
  // A key file that GIO rejects as an application gives a null pointer here.
  return GObjectPtr<GDesktopAppInfo>(g_desktop_app_info_new_from_keyfile(file.get()));
}

}  // namespace corvina
