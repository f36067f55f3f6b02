/*
 * A search field on a card panel, with a result count and a clear button that appear only while
 * the field holds text. Each user edit is reported through queryEdited. The owner passes the
 * number of matches back through setResultCount, and setQuery changes the text without emitting
 * anything. The placeholder and button labels follow the model's language.
 */
#include "views/SearchBar.h"

#include "views/SymbolView.h"
#include "views/TextLabel.h"
#include "views/Texts.h"

#include "model/AppModel.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

namespace corvina {

SearchBar::SearchBar(const AppModel& model, QWidget* parent)
    : Card(parent),
      model_(model),
      field_(new QLineEdit),
      countLabel_(new TextLabel(TextStyle::callout, Tone::secondary)),
      clear_(new QToolButton) {
  field_->setObjectName(QStringLiteral("searchField"));
  countLabel_->setObjectName(QStringLiteral("searchCount"));
  clear_->setObjectName(QStringLiteral("clearSearchButton"));

  // The field sits on the bar's own panel.
  field_->setFrame(false);
  QPalette transparent = field_->palette();
  transparent.setColor(QPalette::Base, Qt::transparent);
  field_->setPalette(transparent);
  countLabel_->setWordWrap(false);
  clear_->setAutoRaise(true);
  clear_->setIcon(symbolIcon(Symbol::xmarkCircleFill, Tone::secondary));
  clear_->setIconSize({16, 16});
  clear_->setCursor(Qt::ArrowCursor);

  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(12, 10, 10, 10);
  layout->setSpacing(10);
  layout->addWidget(new SymbolView(Symbol::magnifyingglass, 16, Tone::secondary));
  layout->addWidget(field_, 1);
  layout->addWidget(countLabel_);
  layout->addWidget(clear_);

  // textEdited fires only for user edits, not for setText, so setQuery never sends queryEdited
  // back to the owner.
  connect(field_, &QLineEdit::textEdited, this, [this](const QString& query) {
    renderResults();
    emit queryEdited(query);
  });
  // clear() does not emit textEdited, so this handler emits the empty query itself and returns
  // focus to the field.
  connect(clear_, &QToolButton::clicked, this, [this] {
    field_->clear();
    renderResults();
    emit queryEdited(QString());
    field_->setFocus();
  });
  connect(&model_, &AppModel::languageChanged, this, &SearchBar::retranslate);
  retranslate();
  renderResults();
}

void SearchBar::setPlaceholderKey(lockcore::TextKey key) {
  placeholderKey_ = key;
  retranslate();
}

void SearchBar::setQuery(const QString& query) {
  // Setting text equal to the current text would still reset the cursor and selection, so it is
  // skipped.
  if (field_->text() != query) field_->setText(query);
  renderResults();
}

QString SearchBar::query() const { return field_->text(); }

void SearchBar::setResultCount(qsizetype count) {
  count_ = count;
  renderResults();
}

void SearchBar::retranslate() {
  const QString placeholder = textOf(model_, placeholderKey_);
  field_->setPlaceholderText(placeholder);
  field_->setAccessibleName(placeholder);
  const QString clear = textOf(model_, lockcore::TextKey::clearSearch);
  clear_->setToolTip(clear);
  clear_->setAccessibleName(clear);
  renderResults();
}

void SearchBar::renderResults() {
  const bool searching = !field_->text().isEmpty();
  countLabel_->setVisible(searching);
  clear_->setVisible(searching);
  // The text is set even while the label is hidden, so it is already correct when the label
  // appears. Example: a count of 3 shows "3", a space and the searchResults text.
  countLabel_->setText(QString::number(count_) + QLatin1Char(' ') + textOf(model_, lockcore::TextKey::searchResults));
}

}  // namespace corvina
