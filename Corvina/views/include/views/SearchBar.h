#pragma once

#include "views/Card.h"

#include "LockCore/TextKey.h"

class QLineEdit;
class QToolButton;

namespace corvina {

class AppModel;
class TextLabel;

// The search field of a page, with the number of results and a clear button while it holds
// any text (blanks too).
class SearchBar : public Card {
  Q_OBJECT

public:
  explicit SearchBar(const AppModel& model, QWidget* parent = nullptr);

  // The key of the placeholder and accessible name: searchVaults, searchApps or searchSettings.
  void setPlaceholderKey(lockcore::TextKey key);
  // Shows a page's query without announcing an edit.
  void setQuery(const QString& query);
  QString query() const;
  void setResultCount(qsizetype count);

  QLineEdit* field() const noexcept { return field_; }

signals:
  void queryEdited(const QString& query);

private:
  void retranslate();
  void renderResults();

  const AppModel& model_;
  lockcore::TextKey placeholderKey_ = lockcore::TextKey::searchSettings;
  qsizetype count_ = 0;
  QLineEdit* field_;
  TextLabel* countLabel_;
  QToolButton* clear_;
};

}  // namespace corvina
