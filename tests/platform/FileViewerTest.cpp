// The file manager over org.freedesktop.FileManager1, and the fallback without one.
#include "platform/linux/FileManagerViewer.h"
#include "PrivateBus.h"
#include "QtPrinters.h"
#include "TestApplication.h"

#include "fixtures/TemporaryFolder.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <qcoro/qcorotask.h>

namespace corvina {
namespace {

using tessary::test::FakeDesktopService;
using tessary::test::PrivateBus;

// Milliseconds that qWaitFor allows before giving up.
constexpr int kPatience = 20000;

// Stands in for the desktop's default handler of file URLs.
class OpenedUrls : public QObject {
  Q_OBJECT

public:
  // Replaces the handler for the file scheme, so QDesktopServices::openUrl calls open by name
  // instead of starting a program; the destructor removes it again.
  OpenedUrls() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
  ~OpenedUrls() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
  Q_INVOKABLE void open(const QUrl& url) { urls.append(url.toLocalFile()); }

  QStringList urls;
};

// Calls the fake file manager's Calls method and turns each (method, URI list) structure into
// "Method uri,uri" for easy comparison.
QStringList fileManagerCalls(const QDBusConnection& connection) {
  const auto reply = connection.call(QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
      QStringLiteral("org.tessary.Test"), QStringLiteral("Calls")));
  QStringList calls;
  const auto argument = reply.arguments().value(0).value<QDBusArgument>();
  argument.beginArray();
  while (!argument.atEnd()) {
    QString method;
    QStringList uris;
    argument.beginStructure();
    argument >> method >> uris;
    argument.endStructure();
    calls.append(method + QLatin1Char(' ') + uris.join(QLatin1Char(',')));
  }
  argument.endArray();
  return calls;
}

TEST(FileViewerTest, AsksTheFileManagerToShowFoldersAndItems) {
  tessary::test::testApplication();
  PrivateBus bus;
  const FakeDesktopService fileManager(bus, QStringLiteral("filemanager"));
  ASSERT_TRUE(fileManager.ready());
  const QDBusConnection connection = bus.connect();
  OpenedUrls opened;
  FileManagerViewer viewer(connection);

  EXPECT_TRUE(QCoro::waitFor(viewer.openFolder(QStringLiteral("/home/ana/Vaults/My Files"))));
  viewer.revealFile(QStringLiteral("/home/ana/Vaults/private #1.sparsebundle"));
  // The URIs are percent-encoded: a space becomes %20 and # becomes %23.
  const QStringList expected{QStringLiteral("ShowFolders file:///home/ana/Vaults/My%20Files"),
                             QStringLiteral("ShowItems file:///home/ana/Vaults/private%20%231.sparsebundle")};
  // revealFile is not awaited, so the calls are polled until both have arrived.
  EXPECT_TRUE(QTest::qWaitFor([&] { return fileManagerCalls(connection) == expected; }, kPatience))
      << fileManagerCalls(connection).join(QLatin1Char(';')).toStdString();
  // With a file manager answering, the fallback handler is never used.
  EXPECT_TRUE(opened.urls.isEmpty());
}

TEST(FileViewerTest, OpensTheFolderWhenNoFileManagerAnswers) {
  tessary::test::testApplication();
  PrivateBus bus;
  OpenedUrls opened;
  // No fake service is started, so nothing on the private bus owns the FileManager1 name.
  FileManagerViewer viewer(bus.connect());

  EXPECT_TRUE(QCoro::waitFor(viewer.openFolder(QStringLiteral("/home/ana/Vaults/My Files"))));
  viewer.revealFile(QStringLiteral("/home/ana/Vaults/private.sparsebundle"));
  EXPECT_TRUE(QTest::qWaitFor([&] { return opened.urls.size() == 2; }, kPatience));
  // The folder is opened itself, while revealFile opens the file's parent folder.
  EXPECT_EQ(opened.urls,
            (QStringList{QStringLiteral("/home/ana/Vaults/My Files"), QStringLiteral("/home/ana/Vaults")}));

  // A connection to a socket that does not exist still falls back to opening the folder directly.
  FileManagerViewer offline(
      QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent"), QStringLiteral("tessary-no-bus")));
  EXPECT_TRUE(QCoro::waitFor(offline.openFolder(QStringLiteral("/srv"))));
  EXPECT_EQ(opened.urls.value(2), QStringLiteral("/srv"));
  // The named connection is dropped so its name does not persist after the test.
  QDBusConnection::disconnectFromBus(QStringLiteral("tessary-no-bus"));
}

// Restores an environment variable when the test ends.
class ScopedEnvironment {
public:
  ScopedEnvironment(const char* name, const QByteArray& value)
      : name_(name), had_(qEnvironmentVariableIsSet(name)), previous_(qgetenv(name)) {
    qputenv(name, value);
  }
  ~ScopedEnvironment() {
    if (had_) {
      qputenv(name_, previous_);
    } else {
      qunsetenv(name_);
    }
  }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
  const char* name_;
  bool had_;
  QByteArray previous_;
};

TEST(FileViewerTest, SaysSoWhenNeitherAFileManagerNorAHandlerOpensTheFolder) {
  tessary::test::testApplication();
  PrivateBus bus;
  // No desktop entries and no launcher on the path: nothing handles a folder.
  const tessary::test::TemporaryFolder empty;
  const QByteArray emptyPath = QFile::encodeName(QString::fromStdString(empty.path().string()));
  const ScopedEnvironment dataDirs("XDG_DATA_DIRS", emptyPath);
  const ScopedEnvironment dataHome("XDG_DATA_HOME", emptyPath);
  // Every XDG data folder and PATH point at one empty folder, so no handler and no launcher can be
  // found.
  const ScopedEnvironment path("PATH", emptyPath);
  FileManagerViewer viewer(bus.connect());
  // With neither a file manager nor a handler, openFolder yields false.
  EXPECT_FALSE(QCoro::waitFor(viewer.openFolder(QStringLiteral("/home/ana/Vaults/My Files"))));
}

}  // namespace
}  // namespace corvina

#include "FileViewerTest.moc"
