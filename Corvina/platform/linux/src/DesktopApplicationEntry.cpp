#include "platform/linux/DesktopApplicationEntry.h"

namespace corvina {

namespace {

QString fromUtf8(const char* text) { return text == nullptr ? QString() : QString::fromUtf8(text); }

// The program file of a TryExec or Exec program name: found on PATH when relative, and only
// when it is an executable file.
std::optional<QString> programFile(const char* name) {
  if (name == nullptr || *name == '\0') return std::nullopt;
  const GCharPtr found(g_find_program_in_path(name));
  if (!found) return std::nullopt;
  return QString::fromUtf8(found.get());
}

std::optional<QString> executable(GDesktopAppInfo* info) {
  const GCharPtr tryExec(g_desktop_app_info_get_string(info, G_KEY_FILE_DESKTOP_KEY_TRY_EXEC));
  if (tryExec && *tryExec != '\0') return programFile(tryExec.get());
  return programFile(g_app_info_get_executable(G_APP_INFO(info)));
}

QString iconName(GDesktopAppInfo* info) {
  GIcon* icon = g_app_info_get_icon(G_APP_INFO(info));
  if (icon == nullptr) return {};
  const GCharPtr name(g_icon_to_string(icon));
  return fromUtf8(name.get());
}

}  // namespace

ApplicationEntry applicationEntry(GDesktopAppInfo* info, const QString& path, const QString& identifier) {
  return ApplicationEntry{path, identifier, fromUtf8(g_app_info_get_name(G_APP_INFO(info))), iconName(info),
                          executable(info)};
}

}  // namespace corvina
