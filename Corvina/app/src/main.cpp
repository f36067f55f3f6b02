#include "app/CorvinaApp.h"
#include "app/FinalLock.h"
#include "app/ProcessEndHooks.h"
#include "app/QuitSignals.h"
#include "app/SessionBusWatch.h"
#include "app/SingleInstance.h"
#include "app/StartOptions.h"

#include "model/AppModel.h"
#include "model/LoggingCommandRunner.h"
#include "platform/linux/DiskImageToolPath.h"
#include "platform/linux/LinuxPlatform.h"

#include "LockCore/Vault.h"
#include "TessaryBase/ImagePath.h"

#include <QApplication>
#include <QDBusConnection>
#include <QStringList>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace {

// How long the last lock may take when the process ends without a quit: the session is going
// away, and a tool that hangs must not keep a process without a window alive for good.
constexpr std::chrono::seconds kLastLockBound{60};

// The version, and the disk-image tool this program would run: 0 when that tool is there.
int printVersion() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  const std::filesystem::path tool = corvina::diskImageToolPath(program.parent_path());
  const bool found = !error && std::filesystem::is_regular_file(tool, error);
  std::printf("tessary %s\n", TESSARY_VERSION);
  std::printf("tessary-diskimage: %s%s\n", tool.c_str(), found ? "" : " (missing)");
  return found ? 0 : 1;
}

std::optional<corvina::StartOptions> startOptions() {
  const QStringList arguments = QCoreApplication::arguments();
  std::vector<std::string> texts;
  for (qsizetype index = 1; index < arguments.size(); ++index) texts.push_back(arguments[index].toStdString());
  const std::vector<std::string_view> views(texts.begin(), texts.end());
  return corvina::parseStartOptions(views);
}

std::vector<tessarybase::ImagePath> savedImages(const corvina::AppModel& model) {
  std::vector<tessarybase::ImagePath> images;
  for (const lockcore::Vault& vault : model.preferences().vaults) images.emplace_back(vault.path);
  return images;
}

}  // namespace

int main(int argc, char* argv[]) {
  // Before the application object, which needs a display.
  if (corvina::asksForVersion(argc, argv)) return printVersion();

  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Tessary"));
  QGuiApplication::setDesktopFileName(QStringLiteral("org.tessary.Tessary"));

  const std::optional<corvina::StartOptions> options = startOptions();
  if (!options) {
    std::fputs("usage: tessary [--background] [--version]\n", stderr);
    return 2;
  }

  // From the start, so that a signal never ends the process without locking.
  corvina::QuitSignals quitSignals;

  corvina::SingleInstance instance;
  if (instance.claim() == corvina::SingleInstance::Role::secondary) return instance.activatePrimary() ? 0 : 1;

  corvina::PlatformServices platform = corvina::makeLinuxPlatformServices();
  // Only the instance that runs locks at its end: a second start leaves the first one's vaults alone.
  corvina::FinalLock finalLock(lockcore::VaultService(std::make_shared<corvina::LoggingCommandRunner>(platform.runner),
                                                      platform.diskImageToolPath),
                               kLastLockBound);
  const corvina::ProcessEndHooks processEnd(finalLock);

  corvina::CorvinaApp app(std::move(platform));
  const auto followVaults = [&finalLock, &model = app.model()] { finalLock.setVaults(savedImages(model)); };
  followVaults();
  QObject::connect(&app.model(), &corvina::AppModel::preferencesChanged, followVaults);
  QObject::connect(&app, &corvina::CorvinaApp::quitApproved, [&finalLock] { finalLock.disarm(); });
  QObject::connect(&quitSignals, &corvina::QuitSignals::quitRequested, &app, &corvina::CorvinaApp::terminate);
  QObject::connect(&instance, &corvina::SingleInstance::activationRequested, &app, &corvina::CorvinaApp::showWindow);
  // The session bus goes when the session ends, or with a crashed bus daemon: either way a quit,
  // which locks everything first. Should a vault refuse, Tessary stays with its window to say so.
  const corvina::SessionBusWatch sessionBus(QDBusConnection::sessionBus());
  QObject::connect(&sessionBus, &corvina::SessionBusWatch::lost, &app, &corvina::CorvinaApp::terminate);
  app.start(options->background);
  const int status = QApplication::exec();
  // The loop ends on its own only after an approved quit; whatever else ended it, lock now.
  finalLock.run();
  return status;
}
