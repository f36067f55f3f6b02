#pragma once

#include "model/RestrictedApp.h"

#include "LockCore/TextKey.h"

#include <QList>
#include <QString>
#ifndef Q_MOC_RUN
#include <qcoro/qcorotask.h>
#endif

namespace corvina {

class AppModel;
class ContentView;

namespace screenshots {

// Desktop entries with icons of their own in the user's data folder, as if installed; the first
// four are the ones to restrict.
QList<RestrictedApp> installSampleApplications();

// Brings the restricted applications into their states as a person would, answering the app
// password sheets: the second runs under a use session, the first refused to quit when its
// session ended, the others stay restricted. Resumes once the states are shown.
QCoro::Task<> playApplications(AppModel& model, QList<RestrictedApp> apps, QString password);

// The apps page with the chooser open.
void showChooser(ContentView& view);

// The settings page scrolled so that the section is at the top.
void scrollToSection(ContentView& view, lockcore::TextKey title);

}  // namespace screenshots
}  // namespace corvina
