// The vault list with many vaults: what one vault changing state costs with 1,000 saved vaults
// (the attachment list read again and the page brought up to date), and what one keystroke of a
// search costs with 10,000. The real page and model on the test fakes, off screen; CPU time of
// every thread, per event, the median over the rounds. The page sits in a scroll area, as in
// the window.
//
//   views_many_vaults [ROUNDS]

#include "Figures.h"

#include "fakes/EventLoop.h"
#include "fakes/FakePlatform.h"
#include "fixtures/TemporaryFolder.h"

#include "model/AppModel.h"
#include "views/VaultsPage.h"

#include "LockCore/Json.h"

#include <QApplication>
#include <QScrollArea>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace tessary::bench;
using corvina::AppModel;
using corvina::Preferences;
using corvina::VaultsPage;

constexpr double kStateChangeGoalMs = 2.0;
constexpr double kKeystrokeGoalMs = 8.0;

// A model on fakes with `count` saved vaults whose images the fake tool knows, and its page.
struct ManyVaults {
  explicit ManyVaults(int count) : platform(folder / "Vaults") {
    Preferences preferences;
    for (int index = 0; index < count; ++index) {
      const std::string image = folder / ("Vault " + std::to_string(index) + ".sparsebundle");
      platform.tool().addImage(image, "1234");
      preferences.vaults.push_back(
          lockcore::Vault::make("Vault " + std::to_string(index), image, lockcore::PasswordKind::digits));
    }
    const std::filesystem::path settings = folder / "settings.json";
    std::ofstream(settings) << lockcore::encodeJson(toJson(preferences));
    model = std::make_unique<AppModel>(platform.services(), settings, false);
    corvina::fakes::finish(model->refresh());
    // In a scroll area, as the window holds it: only what is in sight is drawn.
    page = new VaultsPage(*model);
    scroll.setWidgetResizable(true);
    scroll.setWidget(page);
    scroll.resize(900, 700);
    scroll.show();
    corvina::fakes::drainEvents();
  }

  tessary::test::TemporaryFolder folder;
  corvina::fakes::FakePlatform platform;
  std::unique_ptr<AppModel> model;
  QScrollArea scroll;
  VaultsPage* page = nullptr;  // owned by the scroll area
};

template <class Step>
double cpuOf(Step step) {
  const double before = cpuMilliseconds();
  step();
  corvina::fakes::drainEvents();
  return cpuMilliseconds() - before;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;

  std::vector<double> changes;
  {
    ManyVaults vaults(1000);
    const lockcore::Vault& changing = vaults.model->preferences().vaults[500];
    for (int round = 0; round < rounds; ++round) {
      // Another program attaches it; the list is read and the page follows.
      vaults.platform.tool().attachExternally(changing.path);
      changes.push_back(cpuOf([&] { corvina::fakes::finish(vaults.model->refresh()); }));
      vaults.model->lockAll();
      corvina::fakes::spinUntil([&] { return !vaults.model->busy(); });
    }
  }
  std::vector<double> keystrokes;
  {
    ManyVaults vaults(10000);
    const QString typed = QStringLiteral("Vault 4321");
    for (int round = 0; round < rounds; ++round) {
      for (qsizetype length = 1; length <= typed.size(); ++length) {
        keystrokes.push_back(cpuOf([&] { vaults.page->setQuery(typed.left(length)); }));
      }
      vaults.page->setQuery({});
    }
  }
  std::printf("%d rounds: one state change with 1,000 vaults, %zu keystrokes with 10,000\n", rounds, keystrokes.size());
  const bool changeMet =
      printVerdict("one vault's state change, 1,000 vaults (CPU)", median(changes), "<=", kStateChangeGoalMs, "ms");
  const bool searchMet =
      printVerdict("one search keystroke, 10,000 vaults (CPU)", median(keystrokes), "<=", kKeystrokeGoalMs, "ms");
  return changeMet && searchMet ? 0 : 2;
}
