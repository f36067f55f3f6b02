#pragma once

#include "views/Page.h"

#include <QWidget>

class QListWidget;

namespace corvina {

class AppModel;
class TextLabel;

// The window's left column: the brand line, the list of pages and the footer.
class Sidebar : public QWidget {
  Q_OBJECT

public:
  explicit Sidebar(const AppModel& model, QWidget* parent = nullptr);

  void setCurrentPage(Page page);
  QListWidget* pageList() const noexcept { return pages_; }

signals:
  void pageSelected(corvina::Page page);

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  void retranslate();

  const AppModel& model_;
  QListWidget* pages_;
  TextLabel* localOnly_;
  TextLabel* version_;
};

}  // namespace corvina
