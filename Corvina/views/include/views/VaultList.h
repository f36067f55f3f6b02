#pragma once

#include "LockCore/Vault.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <vector>

namespace corvina {

class AppModel;
class VaultRow;

// The rows of the vaults page, all of one height. Only the rows in sight, and one beyond each
// edge so that Tab reaches the next, have a widget; the rest is room kept for them. A list of
// thousands of vaults so costs what a screenful does, on start, on a state change and on search.
class VaultList : public QWidget {
  Q_OBJECT

public:
  explicit VaultList(AppModel& model, QWidget* parent = nullptr);

  // The vaults to list, in order; rows of vaults still listed are kept.
  void setVaults(std::vector<lockcore::Vault> vaults);
  // The widget that comes before the rows in the Tab order.
  void setFocusAnchor(QWidget* anchor) { anchor_ = anchor; }
  // The rows that have a widget now, top to bottom.
  QList<VaultRow*> rows() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

signals:
  void unlockRequested(const lockcore::Vault& vault);
  void removalRequested(const lockcore::Vault& vault);
  void deletionRequested(const lockcore::Vault& vault);

protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  struct Placed {
    std::size_t index;
    VaultRow* row;
  };

  // Gives a widget to each row in sight and lets the others go.
  void placeRows();
  // Whether the row must stay although out of sight: it has the focus or its menu is open.
  static bool isHeld(const VaultRow& row);
  VaultRow* newRow(const lockcore::Vault& vault);
  void orderFocus() const;
  // The part of the list inside every ancestor, in the list's coordinates.
  QRect rectInSight() const;
  void watchAncestors();
  int pitch() const noexcept { return rowHeight_ + kSpacing; }
  void measure(const VaultRow& row);

  static constexpr int kSpacing = 10;

  AppModel& model_;
  std::vector<lockcore::Vault> vaults_;
  std::vector<Placed> placed_;
  std::vector<VaultRow*> spare_;
  QList<QPointer<QWidget>> watched_;
  QPointer<QWidget> anchor_;
  int rowHeight_ = 0;
  int rowWidth_ = 0;
};

}  // namespace corvina
