/*
 * Loads a desktop entry from disk: readRegularFile takes at most 1 << 20 bytes (1 MiB), GLib's
 * key-file parser keeps every translation, and loadDesktopAppInfo builds GIO's application info on
 * top of loadDesktopEntry. Any failed read or parse gives null.
 */
#include "DesktopEntryFile.h"

#include "ReadAll.h"

#include <QFile>

namespace corvina {

namespace {

// Real entries are a few kilobytes, translations included.
constexpr std::size_t kMaximumEntryBytes = 1 << 20;

}  // namespace

GKeyFilePtr loadDesktopEntry(const QString& path) {
  const auto bytes = readRegularFile(QFile::encodeName(path).toStdString(), kMaximumEntryBytes);
  if (!bytes) return nullptr;
  GKeyFilePtr file(g_key_file_new());
  const auto flags = static_cast<GKeyFileFlags>(G_KEY_FILE_KEEP_TRANSLATIONS);
  if (!g_key_file_load_from_data(file.get(), bytes->data(), bytes->size(), flags, nullptr)) return nullptr;
  return file;
}

GObjectPtr<GDesktopAppInfo> loadDesktopAppInfo(const QString& path) {
  const GKeyFilePtr file = loadDesktopEntry(path);
  if (!file) return nullptr;
  return GObjectPtr<GDesktopAppInfo>(g_desktop_app_info_new_from_keyfile(file.get()));
}

}  // namespace corvina
