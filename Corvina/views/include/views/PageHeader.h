#pragma once

#include "views/Page.h"

#include <QWidget>

class QPushButton;

namespace corvina {

class AppModel;
class BusyIndicator;
class TextLabel;

// The title and subtitle of the page, the busy indicator and the lock-all button.
class PageHeader : public QWidget {
  Q_OBJECT

public:
  explicit PageHeader(AppModel& model, QWidget* parent = nullptr);

  void setPage(Page page);

  QPushButton* lockAllButton() const noexcept { return lockAll_; }
  BusyIndicator* busyIndicator() const noexcept { return busy_; }

private:
  void retranslate();
  void renderBusy();

  AppModel& model_;
  Page page_ = Page::overview;
  TextLabel* title_;
  TextLabel* subtitle_;
  BusyIndicator* busy_;
  QPushButton* lockAll_;
};

}  // namespace corvina
