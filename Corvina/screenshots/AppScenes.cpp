/*
 * Installs sample applications for the screenshots and drives the window through the application
 * states a scene needs. The samples go into the user's writable data folder as desktop entries,
 * each with an SVG icon built from its colours and glyph. The first four come back as the
 * applications to restrict, and playApplications then works on them in order. It answers every app
 * password request with the given password and uses `until` to wait between steps; whoever starts
 * it must keep the model alive until it finishes.
 */
#include "AppScenes.h"

#include "StateScenes.h"

#include "model/AppModel.h"
#include "views/AppsPage.h"
#include "views/ApplicationChooser.h"
#include "views/ContentView.h"
#include "views/SettingsPage.h"
#include "views/SettingsSection.h"

#include <QDir>
#include <QFile>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>

#include <array>
#include <functional>

namespace corvina::screenshots {

namespace {

// Every field points at a string literal, so the whole table can be a constexpr array with no
// storage to own.
struct SampleApplication {
  const char* name;
  const char* identifier;
  const char* exec;
  const char* from;  // gradient colours
  const char* to;
  const char* glyph;  // SVG path in a 64 × 64 box, drawn in white
};

// The first one ignores the polite quit request for a while, so it can be shown refusing.
constexpr std::array<SampleApplication, 8> kSamples = {{
    {"Chat", "org.example.Chat", "sh -c 'trap \"\" TERM; sleep 12'", "#5AC8FA", "#0A84FF",
     "M16 20h32a6 6 0 0 1 6 6v14a6 6 0 0 1-6 6H30l-10 8v-8h-4a6 6 0 0 1-6-6V26a6 6 0 0 1 6-6z"},
    {"Mail", "org.example.Mail", "true", "#64D2FF", "#1E6FD9", "M12 20h40v26H12zM12 20l20 15 20-15"},
    {"Notes", "org.example.Notes", "true", "#FFD60A", "#FF9F0A", "M18 14h28v36H18zM24 24h16M24 32h16M24 40h10"},
    {"Photos", "org.example.Photos", "true", "#FF6482", "#BF5AF2",
     "M12 46l14-16 10 11 6-6 10 11zM42 22a4 4 0 1 0 0.1 0"},
    {"Calendar", "org.example.Calendar", "true", "#FF453A", "#D70015", "M14 18h36v30H14zM14 26h36M24 12v10M40 12v10"},
    {"Music", "org.example.Music", "true", "#FF375F", "#FF2D55", "M26 44a6 6 0 1 1-1-12V16l20-4v26a6 6 0 1 1-1-6"},
    {"Terminal", "org.example.Terminal", "true", "#3A3A3C", "#1C1C1E", "M16 22l10 8-10 8M30 40h16"},
    {"Web Browser", "org.example.Browser", "true", "#30D158", "#248A3D",
     "M32 12a20 20 0 1 0 0.1 0M12 32h40M32 12c-8 8-8 32 0 40M32 12c8 8 8 32 0 40"},
}};

// %1 and %2 become the top and bottom stops of a vertical gradient filling a 60 × 60 rounded
// square inset by 2 in the 64 box; %3 is the glyph path, stroked 4 wide with round ends.
QByteArray icon(const SampleApplication& sample) {
  return QStringLiteral(
             "<svg xmlns='http://www.w3.org/2000/svg' width='64' height='64' viewBox='0 0 64 64'>"
             "<defs><linearGradient id='g' x1='0' y1='0' x2='0' y2='1'>"
             "<stop offset='0' stop-color='%1'/><stop offset='1' stop-color='%2'/></linearGradient></defs>"
             "<rect x='2' y='2' width='60' height='60' rx='14' fill='url(#g)'/>"
             "<path d='%3' fill='none' stroke='white' stroke-width='4' stroke-linecap='round' "
             "stroke-linejoin='round'/></svg>")
      .arg(QLatin1String(sample.from), QLatin1String(sample.to), QLatin1String(sample.glyph))
      .toUtf8();
}

// Creates the parent folders first; when the file cannot be opened nothing is written and nothing
// is reported.
void write(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  if (file.open(QIODevice::WriteOnly)) file.write(bytes);
}

}  // namespace

QList<RestrictedApp> installSampleApplications() {
  // On Linux this is the XDG data home, usually ~/.local/share, where entries under applications/
  // and icons under icons/hicolor/scalable/apps/ are looked up, so Icon=identifier finds the SVG
  // written beside it.
  const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  QList<RestrictedApp> apps;
  for (const SampleApplication& sample : kSamples) {
    const QString identifier = QLatin1String(sample.identifier);
    const QString path = data + QStringLiteral("/applications/") + identifier + QStringLiteral(".desktop");
    write(data + QStringLiteral("/icons/hicolor/scalable/apps/") + identifier + QStringLiteral(".svg"), icon(sample));
    // Exec is written as it stands in the table, so the first sample's shell quoting reaches the
    // launcher unchanged.
    write(path, QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=%2\nIcon=%3\n")
                    .arg(QLatin1String(sample.name), QLatin1String(sample.exec), identifier)
                    .toUtf8());
    // All eight entries are installed, but only the first four are returned: each is built from
    // the entry's file name, the sample's name and the entry's full path.
    if (apps.size() < 4) apps.append({identifier + QStringLiteral(".desktop"), QLatin1String(sample.name), path});
  }
  // The list keeps table order, so apps[0] is Chat and apps[1] is Mail.
  return apps;
}

// Needs at least two apps. The connection has the model as its context and is never disconnected,
// so it answers requests for as long as the model lives.
QCoro::Task<> playApplications(AppModel& model, QList<RestrictedApp> apps, QString password) {
  // A person typing the password into each sheet.
  QObject::connect(&model.appPassword(), &AppPassword::authenticationRequestChanged, &model, [&model, password] {
    // When the changed request is empty, nothing is submitted.
    if (const auto request = model.appPassword().authenticationRequest()) {
      model.appPassword().submitAuthentication(request->id, password);
    }
  });
  // Named first: g++ 12 destroys temporaries of a co_await expression twice.
  const std::function<bool()> unlocked = [&model] { return model.appPassword().isAppUnlocked(); };
  // The id is copied when the lambda is made, so later polls do not read through apps.
  const std::function<bool()> refused = [&model, id = apps[0].id] {
    return model.restriction().appFailures().contains(id);
  };
  co_await until(unlocked);
  co_await model.restriction().authorizeLaunch(apps[0]);
  co_await model.restriction().authorizeLaunch(apps[1]);
  // Chat's program traps TERM and sleeps 12 seconds, so ending its session yields a failure
  // recorded under its id, which the next wait looks for.
  co_await model.restriction().endSession(apps[0]);
  co_await until(refused);
  model.clearAlert();
}

// The page for Page::apps is expected to be an AppsPage, since the cast result is used unchecked.
void showChooser(ContentView& view) {
  view.select(Page::apps);
  auto* page = qobject_cast<AppsPage*>(view.page(Page::apps));
  page->pickApp();
}

// The scroll area is found by its object name, "detailScrollArea".
void scrollToSection(ContentView& view, lockcore::TextKey title) {
  view.select(Page::settings);
  QWidget* section = qobject_cast<SettingsPage*>(view.page(Page::settings))->section(title);
  auto* scroll = view.findChild<QScrollArea*>(QStringLiteral("detailScrollArea"));
  // Resizing the content first brings the section's position up to date before it is measured.
  scroll->widget()->adjustSize();
  // The section's top in content coordinates minus a 24-pixel margin: a section at y = 840 gives
  // 816. Qt clamps the value to the scroll bar's range, so a section near the end scrolls only as
  // far as the content allows.
  scroll->verticalScrollBar()->setValue(section->mapTo(scroll->widget(), QPoint(0, 0)).y() - 24);
}

}  // namespace corvina::screenshots
