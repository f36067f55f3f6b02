#pragma once

#include <QObject>
#include <QVariantMap>

namespace corvina {

// Keeps Tessary to one process per session: the first start owns a name on the session bus
// and answers org.freedesktop.Application.Activate; a later start asks it to come to the front
// and leaves. Without a session bus every start runs on its own.
class SingleInstance : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")

public:
  static inline const QString kServiceName = QStringLiteral("org.tessary.Tessary");
  static inline const QString kObjectPath = QStringLiteral("/org/tessary/Tessary");

  explicit SingleInstance(QObject* parent = nullptr);
  ~SingleInstance() override;

  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  enum class Role : std::uint8_t { primary, secondary };

  // Takes the name, or finds that another process has it.
  Role claim();

  // From a secondary start: asks the primary one to come to the front. False when it could not
  // be reached.
  bool activatePrimary() const;

public slots:
  // org.freedesktop.Application: bring the window to the front.
  Q_SCRIPTABLE void Activate(const QVariantMap& platformData);

signals:
  void activationRequested();

private:
  bool registered_ = false;
};

}  // namespace corvina
