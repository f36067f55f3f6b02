#include "DesktopApplicationCatalog.h"

#include "DesktopFileId.h"
#include "GLibPointers.h"
#include "SessionComponents.h"

#include <QCollator>

#include <algorithm>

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

ApplicationEntry entry(GDesktopAppInfo* info, const QString& path, const QString& identifier) {
  return ApplicationEntry{path, identifier, fromUtf8(g_app_info_get_name(G_APP_INFO(info))), iconName(info),
                          executable(info)};
}

QCoro::Task<bool> ready(bool value) { co_return value; }

}  // namespace

std::optional<ApplicationEntry> DesktopApplicationCatalog::read(const QString& desktopFilePath) const {
  // GIO refuses files it cannot read, whose Type is not Application or whose TryExec is missing.
  const GObjectPtr<GDesktopAppInfo> info(g_desktop_app_info_new_from_filename(desktopFilePath.toUtf8().constData()));
  if (!info) return std::nullopt;
  return entry(info.get(), desktopFilePath, desktopFileId(desktopFilePath, xdgApplicationFolders()));
}

QList<ApplicationEntry> DesktopApplicationCatalog::installed() const {
  QList<ApplicationEntry> entries;
  const GAppInfoListPtr all(g_app_info_get_all());
  for (GList* item = all.get(); item != nullptr; item = item->next) {
    auto* info = static_cast<GAppInfo*>(item->data);
    // Hidden entries never come back; NoDisplay ones and those for other desktops are left out.
    if (!G_IS_DESKTOP_APP_INFO(info) || !g_app_info_should_show(info)) continue;
    auto* desktopInfo = G_DESKTOP_APP_INFO(info);
    entries.append(
        entry(desktopInfo, fromUtf8(g_desktop_app_info_get_filename(desktopInfo)), fromUtf8(g_app_info_get_id(info))));
  }
  QCollator collator;
  std::sort(entries.begin(), entries.end(), [&](const ApplicationEntry& left, const ApplicationEntry& right) {
    return collator.compare(left.name, right.name) < 0;
  });
  return entries;
}

QString DesktopApplicationCatalog::ownIdentifier() const { return QStringLiteral("org.tessary.Tessary.desktop"); }

bool DesktopApplicationCatalog::isSessionComponent(const QString& identifier) const {
  return corvina::isSessionComponent(identifier);
}

QCoro::Task<bool> DesktopApplicationCatalog::launch(const QString& desktopFilePath) {
  const GObjectPtr<GDesktopAppInfo> info(g_desktop_app_info_new_from_filename(desktopFilePath.toUtf8().constData()));
  // Spawning returns at once; the program runs on its own, not as our child.
  return ready(info && g_app_info_launch(G_APP_INFO(info.get()), nullptr, nullptr, nullptr) != FALSE);
}

}  // namespace corvina
