/*
 * Shows the current page's title and a fixed subtitle, with a busy indicator and a lock-all button
 * beside them. setPage stores the page and re-reads the texts. While the model reports busy, the
 * indicator is visible and lock-all is disabled.
 */
#include "views/PageHeader.h"

#include "views/BusyIndicator.h"
#include "views/TextLabel.h"
#include "views/Texts.h"

#include "model/AppModel.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvina {

PageHeader::PageHeader(AppModel& model, QWidget* parent)
    : QWidget(parent),
      model_(model),
      title_(new TextLabel(TextStyle::largeTitle)),
      subtitle_(new TextLabel(TextStyle::body, Tone::secondary)),
      busy_(new BusyIndicator(18)),
      lockAll_(new QPushButton) {
  title_->setObjectName(QStringLiteral("pageTitle"));
  busy_->setObjectName(QStringLiteral("busyIndicator"));
  lockAll_->setObjectName(QStringLiteral("lockAllButton"));
  lockAll_->setAutoDefault(false);
  // The icon is set once; only the button's text follows the language.
  lockAll_->setIcon(symbolIcon(Symbol::lockFill, Tone::primary));

  auto* titles = new QVBoxLayout;
  titles->setSpacing(2);
  titles->addWidget(title_);
  titles->addWidget(subtitle_);

  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(12);
  layout->addLayout(titles, 1);
  layout->addWidget(busy_, 0, Qt::AlignVCenter);
  layout->addWidget(lockAll_, 0, Qt::AlignVCenter);

  // The model reports failures of lock-all itself.
  connect(lockAll_, &QPushButton::clicked, this, [this] { model_.lockAll(); });
  connect(&model_, &AppModel::busyChanged, this, &PageHeader::renderBusy);
  connect(&model_, &AppModel::languageChanged, this, &PageHeader::retranslate);
  retranslate();
  renderBusy();
}

void PageHeader::setPage(Page page) {
  // retranslate reads page_ to pick the title key, so the page must be stored first.
  page_ = page;
  retranslate();
}

void PageHeader::retranslate() {
  title_->setText(textOf(model_, titleKey(page_)));
  subtitle_->setText(textOf(model_, lockcore::TextKey::subtitle));
  busy_->setAccessibleName(textOf(model_, lockcore::TextKey::busy));
  lockAll_->setText(textOf(model_, lockcore::TextKey::lockAll));
}

void PageHeader::renderBusy() {
  busy_->setVisible(model_.busy());
  // Visibility and enabled state come from the same flag, so the button cannot be clicked while
  // the spinner shows.
  lockAll_->setEnabled(!model_.busy());
}

}  // namespace corvina
