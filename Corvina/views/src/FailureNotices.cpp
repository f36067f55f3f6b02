/*
 * Shows a column of up to three warning notices, in a fixed order: one for unavailable storage,
 * one for missing attachment state and one for apps the restriction refused. Each notice is made
 * only when it is first needed and is then just shown or hidden, and render reads the model afresh
 * each time it is called.
 */
#include "views/FailureNotices.h"

#include "views/Notice.h"

#include "model/AppModel.h"

#include <QVBoxLayout>

#include <algorithm>

namespace corvina {

using lockcore::TextKey;

FailureNotices::FailureNotices(const AppModel& model, QWidget* column)
    : QWidget(column),
      model_(model),
      layout_(new QVBoxLayout(this)),
      entries_{{{TextKey::metadataFailed, Symbol::exclamationmarkTriangle, "metadataFailedNotice"},
                {TextKey::stateFailed, Symbol::questionmarkCircle, "stateFailedNotice"},
                {TextKey::appRefused, Symbol::exclamationmarkTriangle, "appRefusedNotice"}}} {
  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->setSpacing(18);
  render();
}

void FailureNotices::render() {
  setShown(entries_[0], !model_.storageAvailable());
  setShown(entries_[1], !model_.attachments().has_value());
  setShown(entries_[2], !model_.restriction().appFailures().isEmpty());
  // Hidden when empty, so that the column adds no spacing for it.
  setVisible(
      std::ranges::any_of(entries_, [](const Entry& entry) { return entry.notice && !entry.notice->isHidden(); }));
}

void FailureNotices::setShown(Entry& entry, bool shown) {
  if (!entry.notice) {
    if (!shown) return;
    // Made lazily, so a notice that never applies costs no widget.
    entry.notice = new Notice(model_, entry.key, entry.symbol, true);
    entry.notice->setObjectName(QString::fromLatin1(entry.objectName));
    // In the order of the entries, whichever was made first.
    const auto index = std::ranges::count_if(entries_.begin(), entries_.begin() + (&entry - entries_.data()),
                                             [](const Entry& earlier) { return earlier.notice != nullptr; });
    // Example: with the first and third notices already made, the second finds one earlier notice
    // and goes to position 1, between them.
    layout_->insertWidget(static_cast<int>(index), entry.notice);
  }
  entry.notice->setVisible(shown);
}

}  // namespace corvina
