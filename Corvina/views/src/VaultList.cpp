/*
 * A vertical list that creates VaultRow widgets only for vaults in or near the visible part of its
 * window or scroll area, placing each at its index times pitch(). placeRows is the hub. It runs on
 * show, on resize and move, on a new row height, and on any move or resize of a watched ancestor.
 * It reuses rows by vault id, keeps held rows alive and rebuilds the tab order. All rows share
 * rowHeight_, and the list width follows the widest row minimum measured so far.
 */
#include "views/VaultList.h"

#include "views/VaultRow.h"

#include "model/AppModel.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QMenu>

#include <algorithm>

namespace corvina {

VaultList::VaultList(AppModel& model, QWidget* parent) : QWidget(parent), model_(model) {
  setObjectName(QStringLiteral("vaultList"));
  // A fixed vertical policy makes layouts give exactly sizeHint's height: the full list length,
  // even though only a few rows exist.
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void VaultList::setVaults(std::vector<lockcore::Vault> vaults) {
  vaults_ = std::move(vaults);
  updateGeometry();
  placeRows();
}

QList<VaultRow*> VaultList::rows() const {
  QList<VaultRow*> rows;
  rows.reserve(static_cast<qsizetype>(placed_.size()));
  for (const Placed& placed : placed_) rows.append(placed.row);
  return rows;
}

QSize VaultList::sizeHint() const {
  const auto count = static_cast<int>(vaults_.size());
  // Each vault takes one pitch and the last drops its trailing spacing, so three vaults give 3 *
  // pitch() - kSpacing.
  return {rowWidth_, count > 0 ? count * pitch() - kSpacing : 0};
}

QSize VaultList::minimumSizeHint() const { return sizeHint(); }

bool VaultList::event(QEvent* event) {
  switch (event->type()) {
  case QEvent::Show:
    watchAncestors();
    placeRows();
    break;
  case QEvent::ParentChange: watchAncestors(); break;
  case QEvent::Resize:
  case QEvent::Move: placeRows(); break;
  case QEvent::LayoutRequest: {
    // A row's size changed (another language, say): every row takes the new height.
    int height = 0;
    // The list has no layout of its own, so a row whose size hint changes posts LayoutRequest
    // here.
    for (const Placed& placed : placed_) height = std::max(height, placed.row->sizeHint().height());
    if (height > 0 && height != rowHeight_) {
      rowHeight_ = height;
      updateGeometry();
      placeRows();
    }
    break;
  }
  default: break;
  }
  return QWidget::event(event);
}

bool VaultList::eventFilter(QObject* watched, QEvent* event) {
  // A scroll moves the content of the scroll area; a resized window shows more or fewer rows.
  if (event->type() == QEvent::Move || event->type() == QEvent::Resize) placeRows();
  return QWidget::eventFilter(watched, event);
}

void VaultList::watchAncestors() {
  for (const QPointer<QWidget>& ancestor : std::as_const(watched_)) {
    // QPointer skips ancestors that were deleted after being watched.
    if (ancestor) ancestor->removeEventFilter(this);
  }
  watched_.clear();
  for (QWidget* ancestor = parentWidget(); ancestor != nullptr; ancestor = ancestor->parentWidget()) {
    ancestor->installEventFilter(this);
    watched_.append(ancestor);
    // The walk stops at the window, since nothing above it moves the list within the window.
    if (ancestor->isWindow()) break;
  }
}

QRect VaultList::rectInSight() const {
  // The height the list asked for: the layout may not have given it yet. Only a scroll area's
  // viewport and the window clip it; the widgets between grow with their content.
  QRect sight(0, 0, width(), sizeHint().height());
  QPoint origin;  // the current widget's origin, in the list's coordinates
  for (const QWidget* widget = this; !widget->isWindow() && widget->parentWidget() != nullptr;) {
    origin -= widget->pos();
    widget = widget->parentWidget();
    // Only a window or a scroll area's viewport clips. Example: a list at y 40 in content scrolled
    // to y -300, inside a 200-high viewport, sees its own rows 260 to 459.
    const bool clips = widget->isWindow() || qobject_cast<const QAbstractScrollArea*>(widget->parentWidget());
    if (clips) sight &= QRect(origin, widget->size());
  }
  return sight;
}

bool VaultList::isHeld(const VaultRow& row) {
  const QWidget* focus = QApplication::focusWidget();
  // A row with focus inside it, or with its menu open, survives leaving sight, so placeRows never
  // deletes what the person is using.
  return (focus != nullptr && row.isAncestorOf(focus)) || row.menu()->isVisible();
}

VaultRow* VaultList::newRow(const lockcore::Vault& vault) {
  auto* row = new VaultRow(model_, vault, this);
  connect(row, &VaultRow::unlockRequested, this, &VaultList::unlockRequested);
  connect(row, &VaultRow::removalRequested, this, &VaultList::removalRequested);
  connect(row, &VaultRow::deletionRequested, this, &VaultList::deletionRequested);
  measure(*row);
  return row;
}

void VaultList::measure(const VaultRow& row) {
  const int height = row.sizeHint().height();
  const int width = row.minimumSizeHint().width();
  // Sizes only grow here; a row no larger than the current size changes nothing.
  if (height <= rowHeight_ && width <= rowWidth_) return;
  rowHeight_ = std::max(rowHeight_, height);
  rowWidth_ = std::max(rowWidth_, width);
  updateGeometry();
}

void VaultList::placeRows() {
  // Every row starts in old and is either taken back by vault id or dropped at the end.
  std::vector<Placed> old = std::exchange(placed_, {});
  // The first row tells the height of all before the rows in sight can be counted.
  if (rowHeight_ == 0 && isVisible() && !vaults_.empty()) old.push_back({0, newRow(vaults_.front())});

  const QRect sight = rectInSight();
  std::size_t first = 0;
  std::size_t end = 0;
  if (isVisible() && !sight.isEmpty() && !vaults_.empty()) {
    // One spare row is added above and below the sight. With a pitch of 80 and sight 260 to 459,
    // first is 2 and end is 7, so rows 2 to 6 exist.
    first = static_cast<std::size_t>(std::max(0, sight.top() / pitch() - 1));
    end = std::min(vaults_.size(), static_cast<std::size_t>(std::max(0, sight.bottom() / pitch() + 2)));
  }
  const auto takeRow = [&old](const lockcore::Uuid& id) -> VaultRow* {
    const auto found = std::ranges::find_if(old, [&id](const Placed& placed) { return placed.row->vault().id == id; });
    if (found == old.end()) return nullptr;
    VaultRow* row = found->row;
    old.erase(found);
    return row;
  };
  for (std::size_t index = first; index < end; ++index) {
    const lockcore::Vault& vault = vaults_[index];
    VaultRow* row = takeRow(vault.id);
    if (row == nullptr) {
      row = newRow(vault);
    } else if (!(row->vault() == vault)) {
      row->setVault(vault);
    }
    placed_.push_back({index, row});
  }
  for (const Placed& leaving : old) {
    const auto listed = std::ranges::find_if(
        vaults_, [&leaving](const lockcore::Vault& vault) { return vault.id == leaving.row->vault().id; });
    // A held row keeps its current list index. Rows no longer listed, or not held, are hidden now
    // and destroyed later through the event loop.
    if (listed != vaults_.end() && isHeld(*leaving.row)) {
      placed_.push_back({static_cast<std::size_t>(listed - vaults_.begin()), leaving.row});
    } else {
      leaving.row->hide();
      leaving.row->deleteLater();
    }
  }
  // Sorting by index slots held rows into place and gives orderFocus the list order.
  std::ranges::sort(placed_, {}, &Placed::index);
  for (const Placed& placed : placed_) {
    placed.row->setGeometry(0, static_cast<int>(placed.index) * pitch(), width(), rowHeight_);
    placed.row->show();
  }
  orderFocus();
}

void VaultList::orderFocus() const {
  // The tab chain starts at anchor_ and runs through each row's focus widgets in list order. With
  // no anchor, the first row's first widget starts the chain.
  QWidget* previous = anchor_;
  for (const Placed& placed : placed_) {
    for (QWidget* next : placed.row->focusOrder()) {
      if (previous != nullptr) setTabOrder(previous, next);
      previous = next;
    }
  }
}

}  // namespace corvina
