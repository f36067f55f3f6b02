#pragma once

#include "views/Card.h"
#include "views/TextLabel.h"

#include "LockCore/TextKey.h"

#include <QList>
#include <QPair>

class QVBoxLayout;

namespace corvina {

class AppModel;

// One card of the settings page: its title and, below, the section's content. Texts added with
// addText() follow the display language by themselves.
class SettingsSection : public Card {
  Q_OBJECT

public:
  SettingsSection(const AppModel& model, lockcore::TextKey title, QWidget* parent = nullptr);

  lockcore::TextKey title() const noexcept { return title_; }
  QVBoxLayout* body() const noexcept { return body_; }

  // Appends a text of the table to the content.
  TextLabel* addText(lockcore::TextKey key, TextStyle style, Tone tone = Tone::primary);

private:
  void retranslate();

  const AppModel& model_;
  lockcore::TextKey title_;
  TextLabel* titleLabel_;
  QVBoxLayout* body_;
  QList<QPair<TextLabel*, lockcore::TextKey>> texts_;
};

}  // namespace corvina
