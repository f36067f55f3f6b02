#pragma once

#include "views/Page.h"

#include <QWidget>

class QPushButton;

namespace corvina {

class AppModel;
class MetricTile;
class TextLabel;

// The overview: the hero card, the three metric tiles, the quick-start cards and the safety note.
// The vault form and the pages the cards lead to are asked for with signals.
class OverviewPage : public QWidget {
  Q_OBJECT

public:
  explicit OverviewPage(AppModel& model, QWidget* parent = nullptr);

  QPushButton* createButton() const noexcept { return create_; }
  MetricTile* vaultTile() const noexcept { return vaultTile_; }
  MetricTile* openTile() const noexcept { return openTile_; }
  MetricTile* appTile() const noexcept { return appTile_; }

signals:
  void createRequested();
  void pageRequested(corvina::Page page);

private:
  void retranslate();
  void renderMetrics();
  void renderActions();

  AppModel& model_;
  TextLabel* localOnly_;
  TextLabel* title_;
  TextLabel* body_;
  QPushButton* create_;
  MetricTile* vaultTile_;
  MetricTile* openTile_;
  MetricTile* appTile_;
  TextLabel* quickStart_;
};

}  // namespace corvina
