/*
 * Answers a quit at once while no model is set; otherwise runs lock-all, one request at a time,
 * and announces its outcome, raising the refusal signals and alert first when something stayed
 * open.
 */
#include "app/AppDelegate.h"

#include "model/AppModel.h"

namespace corvina {

AppDelegate::AppDelegate(QObject* parent) : QObject(parent) {}

AppDelegate::TerminateReply AppDelegate::shouldTerminate() {
  if (!model_) return TerminateReply::now;
  // The first request decides; another one while it runs is refused.
  if (terminating_) return TerminateReply::cancel;
  terminating_ = true;
  QCoro::connect(model_->lockAll(), this, [this](bool locked) { finishTermination(locked); });
  return TerminateReply::later;
}

void AppDelegate::finishTermination(bool locked) {
  if (!locked) {
    emit quitRefused();
    model_->setAlert(lockcore::TextKey::quitFailed);
    emit activationRequested();
  }
  // Cleared before the answer goes out, so a request after a refusal locks again.
  terminating_ = false;
  emit terminationDecided(locked);
}

}  // namespace corvina
