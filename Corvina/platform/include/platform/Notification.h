#pragma once

#include <QMetaType>
#include <QString>

namespace corvina {

// A desktop notification: what happened, in the current language. Never a password and never a
// file name from inside a vault.
struct Notification {
  QString summary;
  QString body;
  // The one action it offers, as a button; none when the label is empty. The key comes back
  // through Notifier::actionInvoked().
  QString actionKey;
  QString actionLabel;

  friend bool operator==(const Notification&, const Notification&) = default;
};

}  // namespace corvina

Q_DECLARE_METATYPE(corvina::Notification)
